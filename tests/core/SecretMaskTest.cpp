#include "core/SecretMask.h"

#include "platform/base/JsonCodec.h"

#include <gtest/gtest.h>

using platform::JsonCodec;

TEST(SecretMaskTest, SecretNamesIgnoreLetterCase)
{
    for (const char* name : {"password", "newPassWord", "PASSWORD2", "sessionId", "SESSION", "token", "pushToken",
                             "access_TOKEN", "confirmPwd", "validCode"})
        EXPECT_TRUE(SecretMask::isSecretName(name)) << name;
    for (const char* name : {"id", "phone", "pass", "sess", "tok", "userId", "smsType", "sign", "valid", ""})
        EXPECT_FALSE(SecretMask::isSecretName(name)) << name;
}

TEST(SecretMaskTest, FormTextKeepsOrderAndMasksValues)
{
    EXPECT_EQ(SecretMask::formText({{"id", "7"}, {"password", "pw"}, {"phone", "138"}, {"sessionId", "S"}}),
              "id=7&password=***&phone=138&sessionId=***");
    EXPECT_EQ(SecretMask::formText({}), "");
}

TEST(SecretMaskTest, JsonIsMaskedAtEveryDepth)
{
    auto masked = SecretMask::masked(JsonCodec::parse(
        R"({"id":1,"sessionId":"S","result":[{"token":{"a":1},"name":"x"}],"oldPassword":null})"));
    EXPECT_EQ(JsonCodec::serialize(masked),
              R"({"id":1,"sessionId":"***","result":[{"token":"***","name":"x"}],"oldPassword":"***"})");
}

TEST(SecretMaskTest, ReplyTextThatIsNotJsonShowsOnlyItsLength)
{
    EXPECT_EQ(SecretMask::replyText("password=abc"), "(12 bytes, not JSON)");
    EXPECT_EQ(SecretMask::replyText(R"({"token":"t"})"), R"({"token":"***"})");
}

TEST(SecretMaskTest, AddressQueryValuesAreMasked)
{
    EXPECT_EQ(SecretMask::addressText("http://h/a.mp4?token=abc&n=1#x"), "http://h/a.mp4?token=***&n=1#x");
    EXPECT_EQ(SecretMask::addressText("http://h/p?sessionId=1&Password=2"), "http://h/p?sessionId=***&Password=***");
    EXPECT_EQ(SecretMask::addressText("http://h/app/x.action"), "http://h/app/x.action");
}
