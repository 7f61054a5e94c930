/*
 * Tests which web addresses and cached files UrlOpener passes on, and how it starts the program
 * named in AppSettings. Filtering tests install a recording opener with UrlOpener::setShared, so
 * no process starts and only the accepted inputs are recorded. The remaining tests start a real
 * program, then pump the main RunLoop until a file that program writes appears. The shared opener
 * and the program setting belong to the whole process, so TearDown undoes them after every test.
 */
#include "TempFolder.h"
#include "platform/base/AppSettings.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/ProgramUrlOpener.h"
#include "platform/base/RunLoop.h"
#include "platform/base/UrlOpener.h"
#include "support/PdfStandIn.h"

#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using platform::AppSettings;
using platform::UrlOpener;

namespace {

// Overrides launch to keep each address it is handed and report success, so a test can count
// exactly what got past UrlOpener's checks without starting a program.
class RecordingUrlOpener : public UrlOpener {
public:
    std::vector<std::string> opened;

protected:
    bool launch(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }
};

std::string readFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

class UrlOpenerTest : public ::testing::Test {
protected:
    // Runs after every test, so a recording opener or program name set by one test cannot reach
    // the next.
    void TearDown() override
    {
        UrlOpener::setShared(nullptr);
        AppSettings::setUrlOpener("");
    }
};

TEST_F(UrlOpenerTest, OnlyWebAddressesReachTheOpener)
{
    auto opener = std::make_shared<RecordingUrlOpener>();
    UrlOpener::setShared(opener);
    struct Case {
        const char* url;
        bool opened;
    };
    // Only http or https addresses with something after the scheme are accepted, in either letter
    // case. A leading space, an inner space, a newline, another scheme or an empty string is
    // refused.
    for (Case c : {Case{"http://127.0.0.1/app.apk", true}, Case{"HTTPS://127.0.0.1/a?b=1&c=2", true},
                   Case{"http://", false}, Case{"ftp://127.0.0.1/app", false}, Case{"file:///etc/passwd", false},
                   Case{"javascript:alert(1)", false}, Case{"--help", false}, Case{" http://127.0.0.1/", false},
                   Case{"http://127.0.0.1/a b", false}, Case{"http://127.0.0.1/\n--x", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        size_t before = opener->opened.size();
        EXPECT_EQ(UrlOpener::open(c.url), c.opened);
        // The count must grow by exactly one for an accepted address and stay put for a refused
        // one, which proves refused addresses never reach launch.
        EXPECT_EQ(opener->opened.size(), before + (c.opened ? 1 : 0));
    }
}

TEST_F(UrlOpenerTest, TheProgramGetsTheAddressAsItsOneArgumentWithoutAShell)
{
    TempFolder folder;
    std::string script = folder / "opener.sh";
    std::string out = folder / "out.txt";
    {
        std::ofstream file(script);
        // The script records its argument count and first argument into a temporary name and then
        // renames it, so the file only appears once it is complete and the exists() poll never
        // reads half of it.
        file << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << out << ".tmp' && mv '" << out << ".tmp' '" << out
             << "'\n";
    }
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    ASSERT_TRUE(AppSettings::setUrlOpener(script));

    // Quotes, backticks, pipes, semicolons and $( ) would change the argument count or the text if
    // a shell read the address, so "1" plus the unchanged address shows the program got it as one
    // plain argument.
    const std::string address = "http://127.0.0.1/x?a=1&b=$(id);id|cat`id`'\"";
    ASSERT_TRUE(UrlOpener::open(address));
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return std::filesystem::exists(out); }));
    EXPECT_EQ(readFile(out), "1\n" + address + "\n");
}

// The program started gets the standard three descriptors and none of the client's: not even
// a socket open without close-on-exec (a library's connection to a server).
TEST_F(UrlOpenerTest, TheProgramGetsOnlyTheStandardDescriptors)
{
    TempFolder folder;
    const std::string out = folder / "descriptors.txt";
    // A socket opened without close-on-exec lands on descriptor 3 or above, past the standard
    // three, and a child would inherit it unless the opener closes extra descriptors.
    const int inherited = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(inherited, 3);
    ASSERT_TRUE(AppSettings::setUrlOpener(PdfStandIn::program()));
    ASSERT_TRUE(UrlOpener::open("http://127.0.0.1" + out));
    ASSERT_TRUE(platform::RunLoop::main().pumpUntil([&] { return std::filesystem::exists(out); }));
    ::close(inherited);
    const std::string list = readFile(out);
    for (int descriptor : PdfStandIn::descriptors(list)) EXPECT_LT(descriptor, 3) << list;
}

TEST_F(UrlOpenerTest, AProgramThatCannotStartIsReported)
{
    ASSERT_TRUE(AppSettings::setUrlOpener("/nonexistent/teacher-url-opener"));
    std::vector<std::string> told;
    UrlOpener::setFailureReporter([&](const std::string& message) { told.push_back(message); });
    EXPECT_FALSE(UrlOpener::open("http://127.0.0.1/"));
    // Cleared before the ASSERT so a failure cannot leave behind a reporter that captures the
    // local vector.
    UrlOpener::setFailureReporter(nullptr);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_NE(told[0].find("/nonexistent/teacher-url-opener"), std::string::npos) << told[0];
}

TEST_F(UrlOpenerTest, TheProgramComesFromTheSettingsWithXdgOpenAsDefault)
{
    ::unsetenv(AppSettings::kUrlOpenerVariable);
    // With the variable unset the default is used. The variable overrides the default, and a
    // program saved with setUrlOpener overrides the variable.
    EXPECT_EQ(AppSettings::urlOpener(), "xdg-open");
    ::setenv(AppSettings::kUrlOpenerVariable, "firefox", 1);
    EXPECT_EQ(AppSettings::urlOpener(), "firefox");
    ASSERT_TRUE(AppSettings::setUrlOpener("/usr/bin/chromium"));
    EXPECT_EQ(AppSettings::urlOpener(), "/usr/bin/chromium");
    // A name containing a newline is refused.
    EXPECT_FALSE(AppSettings::setUrlOpener("xdg-open\n--x"));
    ::unsetenv(AppSettings::kUrlOpenerVariable);
}

TEST_F(UrlOpenerTest, OnlyRegularFilesOfTheDownloadCacheReachTheOpener)
{
    auto opener = std::make_shared<RecordingUrlOpener>();
    UrlOpener::setShared(opener);
    platform::KeyFileCache& cache = platform::KeyFileCache::shared();
    ASSERT_TRUE(cache.set("abc/lesson.pdf", std::string("%PDF")));
    std::string file = cache.pathForKey("abc/lesson.pdf");
    TempFolder outside;
    std::string secret = outside / "secret.txt";
    std::ofstream(secret) << "x";
    std::string link = cache.folderPath() + "/link.txt";
    // Removed first because create_symlink fails if a link is left over from an earlier run.
    std::filesystem::remove(link);
    std::filesystem::create_symlink(secret, link);
    struct Case {
        std::string path;
        bool opened;
    };
    // Only the regular file inside the cache passes. The folder itself, a file outside it, a
    // "/../" path that leaves the folder, a missing file, a symlink pointing outside and an empty
    // path are all refused.
    for (const Case& c : {Case{file, true}, Case{cache.folderPath(), false}, Case{secret, false},
                          Case{cache.folderPath() + "/../" + std::filesystem::path(file).filename().string(), false},
                          Case{cache.folderPath() + "/missing.pdf", false}, Case{link, false}, Case{"", false}}) {
        SCOPED_TRACE(c.path);
        size_t before = opener->opened.size();
        EXPECT_EQ(UrlOpener::openFile(c.path), c.opened);
        ASSERT_EQ(opener->opened.size(), before + (c.opened ? 1 : 0));
        if (c.opened) {
            // The opener receives the canonical path, not the form the caller passed.
            EXPECT_EQ(opener->opened.back(), std::filesystem::canonical(file).string());
        }
    }
    std::filesystem::remove(link);
}

// The type of a downloaded file comes from the server; only lesson files' types reach the
// desktop's programs.
TEST_F(UrlOpenerTest, OnlyLessonFileTypesReachTheOpener)
{
    auto opener = std::make_shared<RecordingUrlOpener>();
    UrlOpener::setShared(opener);
    platform::KeyFileCache& cache = platform::KeyFileCache::shared();
    struct Case {
        const char* key;
        bool opened;
    };
    // The extension check ignores letter case (DOCX, Mp4) and looks only at the last extension, so
    // "a.pdf.jar" is refused. isOpenableFile must agree with openFile in every case.
    for (const Case& c : {Case{"k/讲义.pdf", true}, Case{"k/a.DOCX", true}, Case{"k/a.doc", true}, Case{"k/a.pptx", true},
                          Case{"k/a.ppt", true}, Case{"k/a.xls", true}, Case{"k/a.xlsx", true}, Case{"k/a.txt", true},
                          Case{"k/a.jpg", true}, Case{"k/a.jpeg", true}, Case{"k/a.png", true}, Case{"k/a.gif", true},
                          Case{"k/a.mp3", true}, Case{"k/a.Mp4", true}, Case{"k/a.jar", false}, Case{"k/a.desktop", false},
                          Case{"k/a.sh", false}, Case{"k/a.exe", false}, Case{"k/a.html", false}, Case{"k/a.svg", false},
                          Case{"k/a.pdf.jar", false}, Case{"k/noextension", false}}) {
        SCOPED_TRACE(c.key);
        ASSERT_TRUE(cache.set(c.key, std::string("bytes")));
        std::string file = cache.pathForKey(c.key);
        size_t before = opener->opened.size();
        EXPECT_EQ(UrlOpener::isOpenableFile(file), c.opened);
        EXPECT_EQ(UrlOpener::openFile(file), c.opened);
        EXPECT_EQ(opener->opened.size(), before + (c.opened ? 1 : 0));
        cache.remove(c.key);
    }
}
