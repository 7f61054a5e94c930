/*
 * Drives the about page through the app harness and checks its version row, its cache row and
 * AboutBoard's static size helpers. The fixture reaches the page from the main board's right
 * navigation button through the settings screen, waiting BoardStack::kPushDuration after each
 * push. touchRow turns whatever the cache row shows into one comparable string. Tests that open
 * the page more than once call restart between cases, so each open starts from a freshly booted
 * app.
 */
#include "support/AppHarness.h"

#include "SchoolSim.h"
#include "SimHttpServer.h"

#include "core/shell/MainBoard.h"
#include "core/QelCheckUpdate.h"
#include "platform/base/KeyFileCache.h"
#include "platform/net/TransferLimits.h"
#include "platform/base/UserDefaults.h"
#include "platform/net/WebImageCache.h"
#include "platform/ui/BoardStack.h"
#include "platform/gfx/Bundle.h"
#include "platform/ui/Button.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/UiReset.h"
#include "public/AboutBoard.h"

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Parent folders are created first. An existing file is truncated, because ofstream opens for
// writing without append.
void writeFile(const fs::path& path, size_t bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

class AboutBoardTest : public AppHarness {
protected:
    // The about page as the settings open it.
    AboutBoard& open()
    {
        signIn();
        startApp();
        BoardStack& stack = *MainBoard::sharedInstance()->stack();
        tap(*stack.naviBar()->rightButton());
        tapText("设置");
        advance(BoardStack::kPushDuration);
        tapText("关于Velmora");
        advance(BoardStack::kPushDuration);
        auto* about = dynamic_cast<AboutBoard*>(visibleScreen());
        EXPECT_NE(about, nullptr);
        return *about;
    }
    void restart()
    {
        // The order matters: the app is shut down before interface state is reset, and only then
        // booted again.
        shutDown();
        resetInterfaceState();
        boot();
    }
    static fs::path cacheFolder() { return KeyFileCache::shared().folderPath(); }
    // What a touch on "清缓存" shows: "tip:<text>" or "alert:<message>|<buttons>".
    std::string touchRow()
    {
        tapText("清缓存");
        if (shownAlert()) {
            // The title and message are joined by "/", so an alert with an empty title reads
            // "alert:/<message>", which is the form the cases expect.
            std::string shown = "alert:" + alertTitle() + "/" + alertMessage();
            for (const auto& title : alertButtons()) shown += "|" + title;
            return shown;
        }
        return "tip:" + tipText();
    }
};

TEST_F(AboutBoardTest, TheVersionTextChecksForUpdatesWithTheSchoolsId)
{
    open();
    EXPECT_EQ(visibleScreen()->title(), "关于Velmora");
    EXPECT_NE(findText("当前版本 V" + Bundle::version()), nullptr);
    EXPECT_EQ(findText("无缓存"), nullptr);
    // No update check goes out until the version row is tapped.
    EXPECT_TRUE(requestsTo(QelCheckUpdate::kVersionPath).empty());
    tapText("当前版本 V" + Bundle::version());
    ASSERT_TRUE(waitForRequestsTo(QelCheckUpdate::kVersionPath, 1));
    const schoolsim::SimRequest request = requestsTo(QelCheckUpdate::kVersionPath).front();
    EXPECT_EQ(request.field("schoolCode"), "1");
    EXPECT_EQ(request.field("appType"), "2");
    EXPECT_EQ(request.field("systemType"), "2");
    EXPECT_EQ(request.field("machineType"), "1");
    ASSERT_TRUE(pumpUntil([&] { return tipText() == QelCheckUpdate::kUpToDate; }));
}

TEST_F(AboutBoardTest, TheRowMeasuresTheKeyFileCacheOnlyWhenTouched)
{
    // Sizes are shown in megabytes of 1048576 bytes with two decimals. For example, 10 bytes gives
    // 0.00M and 1572864 bytes gives exactly 1.50M. The sub-folder case adds whatever size the file
    // system reports for the folder entry itself, so only the form of that alert is checked.
    struct Case {
        const char* name;
        std::function<void()> fill;
        std::string shown;   // empty: an alert of any size
    } cases[] = {
        {"no folder", [] { fs::remove_all(cacheFolder()); }, "tip:无缓存"},
        {"an empty folder", [] { fs::create_directories(cacheFolder()); }, "tip:无缓存"},
        {"ten bytes", [] { writeFile(cacheFolder() / "a", 10); }, "alert:/0.00M|取消|清除"},
        {"one and a half megabytes", [] { writeFile(cacheFolder() / "a", 1572864); }, "alert:/1.50M|取消|清除"},
        {"ten bytes in a sub-folder", [] { writeFile(cacheFolder() / "sub" / "a", 10); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AboutBoard& about = open();
        // The folder is removed before each fill because opening the page may already have created
        // it.
        fs::remove_all(cacheFolder());
        c.fill();
        const std::string shown = touchRow();
        if (c.shown.empty()) {
            EXPECT_TRUE(shown.starts_with("alert:/")) << shown;
            EXPECT_TRUE(shown.ends_with("M|取消|清除")) << shown;
        } else {
            EXPECT_EQ(shown, c.shown);
        }
        // cachesAlert is set exactly when the touch ended in an alert, and stays null when only a
        // tip showed.
        EXPECT_EQ(about.cachesAlert != nullptr, shown.starts_with("alert"));
        restart();
    }
}

TEST_F(AboutBoardTest, ClearEmptiesOnlyTheKeyFileCacheAndCancelKeepsIt)
{
    open();
    KeyFileCache::shared().set("lesson.pdf", std::string(100, 'p'));
    writeFile(cacheFolder() / "deep" / "er" / "clip.amr", 20);
    const fs::path picture = WebImageCache::shared().pathForUrl("http://127.0.0.1/a.png");
    writeFile(picture, 30);
    UserDefaults::standard().set("messageSwitch", Value(true));

    // 100 bytes plus 20 bytes is far below a megabyte, so the message starts with "0.0".
    ASSERT_TRUE(touchRow().starts_with("alert:/0.0"));
    pressAlertButton("取消");
    EXPECT_TRUE(KeyFileCache::shared().has("lesson.pdf", platform::TransferLimits::kDownloadBytes));
    EXPECT_TRUE(fs::exists(cacheFolder() / "deep" / "er" / "clip.amr"));

    ASSERT_TRUE(touchRow().starts_with("alert:/0.0"));
    pressAlertButton("清除");
    EXPECT_EQ(tipText(), "") << "no tip follows";
    // Clearing empties the cache folder but leaves the folder itself in place.
    EXPECT_TRUE(fs::is_directory(cacheFolder()));
    EXPECT_TRUE(fs::is_empty(cacheFolder()));
    EXPECT_FALSE(KeyFileCache::shared().has("lesson.pdf", platform::TransferLimits::kDownloadBytes));
    EXPECT_EQ(touchRow(), "tip:无缓存");
    // The picture lives in the web image cache, outside the key-file folder, so it survives. The
    // defaults, reloaded from storage, still hold the switch.
    EXPECT_TRUE(fs::exists(picture));
    UserDefaults::standard().reload();
    EXPECT_TRUE(UserDefaults::standard().boolForKey("messageSwitch"));
}

TEST(AboutBoardSizeTest, EntriesAreMeasuredAsThemselvesAndLinksAreNotFollowed)
{
    // The root is named after the process id and removed first, so a leftover from an earlier run
    // cannot change the sizes.
    const fs::path root = fs::temp_directory_path() / ("about-size-" + std::to_string(::getpid()));
    fs::remove_all(root);
    // A missing folder and a missing file both measure as zero.
    EXPECT_EQ(AboutBoard::folderSizeAtPath(root.string()), 0.0f);
    EXPECT_EQ(AboutBoard::fileSizeAtPath((root / "none").string()), 0);
    writeFile(root / "outside" / "big", 2 * 1048576);
    writeFile(root / "cache" / "one", 1048576);
    const fs::path folderTarget = root / "outside", fileTarget = root / "outside" / "big";
    fs::create_directory_symlink(folderTarget, root / "cache" / "linked");
    fs::create_symlink(fileTarget, root / "cache" / "linked-file");
    // A link measures as itself: the length of the path it holds.
    EXPECT_EQ(AboutBoard::fileSizeAtPath((root / "cache" / "linked-file").string()),
              static_cast<std::int64_t>(fileTarget.string().size()));
    const double linkBytes = static_cast<double>(folderTarget.string().size() + fileTarget.string().size());
    // The expected figure is the 1048576-byte file plus the lengths of the two target paths that
    // the links hold, all divided by 1048576. The 2 MiB target behind the links is never counted.
    const float expected = static_cast<float>((1048576.0 + linkBytes) / 1048576.0);
    EXPECT_FLOAT_EQ(AboutBoard::folderSizeAtPath((root / "cache").string()), expected)
        << "neither the linked folder nor the linked file is followed";

    // A folder counts with whatever size the file system reports for it, zero or not.
    fs::create_directories(root / "folders" / "empty");
    // lstat gives the folder's own reported size, which is what folderSizeAtPath is expected to
    // add.
    struct stat folder {};
    ASSERT_EQ(::lstat((root / "folders" / "empty").c_str(), &folder), 0);
    EXPECT_FLOAT_EQ(AboutBoard::folderSizeAtPath((root / "folders").string()),
                    static_cast<float>(static_cast<double>(folder.st_size) / 1048576.0));

    // Called on a path that does not exist, the helper leaves that path behind as a folder,
    // parents included.
    AboutBoard::removeAllObjectsWithfilePath((root / "cache" / "new" / "deeper").string());
    EXPECT_TRUE(fs::is_directory(root / "cache" / "new" / "deeper"));
    fs::remove_all(root);
}

}  // namespace
