/*
 * Tests how the platform host is chosen and validated. An empty argument falls back to the
 * environment variable and then to the default, while a given address takes priority over both.
 * setPlatformHost refuses anything that is not an http or https address, names the refused text in
 * its error and keeps the previous host. SetUp and TearDown clear the variable and restore the
 * default so tests cannot affect each other.
 */
#include "platform/base/AppSettings.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::AppSettings;

namespace {

class AppSettingsTest : public ::testing::Test {
protected:
    void SetUp() override { ::unsetenv(AppSettings::kPlatformHostVariable); }
    void TearDown() override
    {
        ::unsetenv(AppSettings::kPlatformHostVariable);
        AppSettings::setPlatformHost(AppSettings::kDefaultPlatformHost);
    }
};

TEST_F(AppSettingsTest, CommandLineThenEnvironmentThenDefault)
{
    // An empty value means no command-line host was given; with the variable unset, the default
    // comes back ending in a slash.
    ASSERT_TRUE(AppSettings::configurePlatformHost(""));
    EXPECT_EQ(AppSettings::platformHost(), "http://127.0.0.1:8600/");

    ::setenv(AppSettings::kPlatformHostVariable, "http://127.0.0.1:9000", 1);
    ASSERT_TRUE(AppSettings::configurePlatformHost(""));
    // A trailing slash is added to the variable's value.
    EXPECT_EQ(AppSettings::platformHost(), "http://127.0.0.1:9000/");

    ASSERT_TRUE(AppSettings::configurePlatformHost("https://127.0.0.1:9443/base/"));
    EXPECT_EQ(AppSettings::platformHost(), "https://127.0.0.1:9443/base/");
}

TEST_F(AppSettingsTest, RefusesWhatIsNotAnHttpAddressAndKeepsTheOldOne)
{
    ASSERT_TRUE(AppSettings::setPlatformHost("http://127.0.0.1:8700/"));
    // Covers a missing scheme, a non-http scheme, an empty host and a space inside the host.
    for (const char* bad : {"127.0.0.1:8600", "ftp://127.0.0.1/", "http://", "http:///x", "http://a b/"}) {
        std::string error;
        EXPECT_FALSE(AppSettings::setPlatformHost(bad, &error)) << bad;
        EXPECT_NE(error.find(bad), std::string::npos) << error;
    }
    EXPECT_EQ(AppSettings::platformHost(), "http://127.0.0.1:8700/");
}

}  // namespace
