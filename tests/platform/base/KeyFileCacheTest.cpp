/*
 * Tests KeyFileCache, which stores bytes in one file per key inside its folder, named by the key's
 * MD5 digest plus any kept extension. The tests cover file naming, keys that try to escape the
 * folder, set, get and remove with empty and absent values, recovery after the folder is deleted,
 * and dropping entries that are not plain files within the size ceiling each look is given. The
 * fixture gives every test a cache in its own temporary folder.
 */
#include "TempFolder.h"
#include "support/HangGuard.h"
#include "support/HostileCacheEntries.h"
#include "support/PeakMemory.h"

#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Md5.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <future>

using platform::KeyFileCache;
using platform::md5Hex;

namespace {

// Larger than any file these tests keep.
constexpr size_t kAnyBytes = size_t{1} << 20;

class KeyFileCacheTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // Built from temp_, which must therefore stay declared first.
    KeyFileCache cache_{temp_ / "Caches/KeyFileCache"};

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
        // The error code keeps a missing folder from throwing, so the list just comes back empty.
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(cache_.folderPath(), ec))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

void checkFileName(const std::string& key, const std::string& extension)
{
    SCOPED_TRACE(key);
    EXPECT_EQ(KeyFileCache::fileNameForKey(key), md5Hex(key) + extension);
}

// An extension is kept only when it is short and made of ASCII letters or digits on the last path
// segment, with any query or fragment ignored. A slash after the dot, a hyphen, non-ASCII text, a
// trailing newline, a bare dot, an over-long extension or a key that is only an extension all give
// the bare digest.
TEST(KeyFileCacheNames, ShortPlainExtensionsAreKeptAndNothingElse)
{
    checkFileName("lesson.pdf", ".pdf");
    checkFileName("第三课.PPTX", ".PPTX");
    checkFileName("http://127.0.0.1:8600/res/a.b/voice.amr", ".amr");
    checkFileName("http://127.0.0.1:8600/res/a.pdf?token=1&x=../../y", ".pdf");
    checkFileName("http://127.0.0.1:8600/res/a.pdf#page=2", ".pdf");
    checkFileName("12_todaySignList", "");
    checkFileName("x.p/df", "");
    checkFileName("a.pdf/", "");
    checkFileName("x.toolong", "");
    checkFileName("x.", "");
    checkFileName(".pdf", "");
    checkFileName("x.p-f", "");
    checkFileName("x.文档", "");
    checkFileName("x.pdf\n", "");
    checkFileName("", "");
}

TEST_F(KeyFileCacheTest, HostileKeysStayInsideTheFolder)
{
    // weakly_canonical is used because the folder need not exist yet when the test starts.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(cache_.folderPath());
    const std::vector<std::string> keys = {"../../x", "a/b", "", "x.pdf", "x.p/df", "/etc/passwd", "..", ".", "a\\..\\b",
                                  std::string("nul\0byte", 8), "../x.pdf?y=/../../z", "~/x"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        std::string name = KeyFileCache::fileNameForKey(key);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name.find_first_not_of('.'), std::string::npos);
        // Every key, however hostile, must map to a path directly inside the folder.
        EXPECT_EQ(std::filesystem::path(cache_.pathForKey(key)).parent_path(), folder);

        ASSERT_TRUE(cache_.set(key, "bytes of " + key));
        EXPECT_EQ(cache_.get(key, kAnyBytes), "bytes of " + key);
    }
    // Every key went into its own file in the folder, and nowhere else.
    EXPECT_EQ(filesInFolder().size(), keys.size());
    // The recursive count must be exactly the two folders plus one file per key, so nothing was
    // written anywhere else.
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::recursive_directory_iterator(temp_.path()),
                                                 std::filesystem::recursive_directory_iterator())),
              2 + keys.size());   // Caches/, KeyFileCache/ and the files
}

TEST_F(KeyFileCacheTest, SetGetRemoveRoundTrip)
{
    // The contents include a NUL byte and 0xff, to check that they come back byte for byte.
    const std::string bytes("%PDF-1.4\0\xff binary", 17);
    EXPECT_FALSE(cache_.has("lesson.pdf", kAnyBytes));
    EXPECT_EQ(cache_.get("lesson.pdf", kAnyBytes), std::nullopt);

    ASSERT_TRUE(cache_.set("lesson.pdf", bytes));
    EXPECT_TRUE(cache_.has("lesson.pdf", kAnyBytes));
    EXPECT_EQ(cache_.get("lesson.pdf", kAnyBytes), bytes);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{md5Hex("lesson.pdf") + ".pdf"});

    ASSERT_TRUE(cache_.set("lesson.pdf", std::string("v2")));
    EXPECT_EQ(cache_.get("lesson.pdf", kAnyBytes), "v2");

    ASSERT_TRUE(cache_.set("empty", std::string()));
    EXPECT_TRUE(cache_.has("empty", kAnyBytes));
    EXPECT_EQ(cache_.get("empty", kAnyBytes), "");

    ASSERT_TRUE(cache_.remove("lesson.pdf"));
    EXPECT_FALSE(cache_.has("lesson.pdf", kAnyBytes));
    EXPECT_TRUE(cache_.remove("lesson.pdf"));   // removing what is not there is fine

    // Passing nullopt removes the entry, which leaves the folder empty.
    ASSERT_TRUE(cache_.set("empty", std::nullopt));   // storing nothing removes
    EXPECT_FALSE(cache_.has("empty", kAnyBytes));
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(KeyFileCacheTest, KeepsWorkingAfterItsFolderIsEmptiedOrRemoved)
{
    cache_.set("a.pdf", std::string("a"));
    // The folder is removed from under the cache; the next set must create it again.
    std::filesystem::remove_all(cache_.folderPath());
    EXPECT_FALSE(cache_.has("a.pdf", kAnyBytes));
    ASSERT_TRUE(cache_.set("b.pdf", std::string("b")));
    EXPECT_EQ(cache_.get("b.pdf", kAnyBytes), "b");
}

// An entry no download of its kind could have made is dropped by whichever look finds it,
// told apart without a wait or a read past the kind's ceiling; what it linked to stays.
TEST_F(KeyFileCacheTest, AnEntryNoDownloadCouldMakeIsDroppedUnread)
{
    // Each look is given this ceiling, and an entry larger than it is treated as one no download
    // could have produced.
    const size_t ceiling = 1000;
    const std::string outside = (temp_ / "outside.pdf");
    ASSERT_TRUE(platform::FileIo::writeAtomically(outside, "%PDF-outside", false));
    std::vector<HostileCacheEntry> entries = hostileCacheEntries();
    entries.push_back({"a file one byte past the ceiling",
                       [&](const std::string& path) { return makeSparseFile(path, ceiling + 1); }});
    entries.push_back({"a link to a file outside",
                       [&](const std::string& path) { return ::symlink(outside.c_str(), path.c_str()) == 0; }});
    using Look = std::function<bool(const std::string& key)>;
    const std::pair<const char*, Look> looks[] = {
        {"usablePath", [&](const std::string& key) { return cache_.usablePath(key, ceiling).has_value(); }},
        {"has", [&](const std::string& key) { return cache_.has(key, ceiling); }},
        {"get", [&](const std::string& key) { return cache_.get(key, ceiling).has_value(); }},
    };
    // The folder must exist before each hostile entry is made at the key's path.
    ASSERT_TRUE(platform::FileIo::makeFolder(cache_.folderPath()));
    for (const auto& [name, look] : looks) {
        for (const HostileCacheEntry& entry : entries) {
            SCOPED_TRACE(std::string(name) + ", " + entry.what);
            const std::string path = cache_.pathForKey("lesson.pdf");
            ASSERT_TRUE(entry.make(path));
            const long peakBefore = peakMemoryBytes();
            // A look that waited on the FIFO is let go by a writer, and fails the test.
            auto answer = std::async(std::launch::async, look, "lesson.pdf");
            if (answer.wait_for(hangGuard()) != std::future_status::ready) {
                ADD_FAILURE() << "the look waited";
                ::close(::open(path.c_str(), O_WRONLY | O_NONBLOCK));
            }
            EXPECT_FALSE(answer.get());
            struct stat info {};
            // lstat checks the entry itself, not a link's target, so a dropped link counts as
            // gone.
            EXPECT_NE(::lstat(path.c_str(), &info), 0) << "dropped";
            if (kMemoryBoundsChecked) {
            EXPECT_LE(peakMemoryBytes() - peakBefore, kHostileEntryPeakBytes);
        }
        }
        // A file at the ceiling is one a download could make.
        ASSERT_TRUE(cache_.set("lesson.pdf", std::string(ceiling, 'x')));
        EXPECT_TRUE(look("lesson.pdf"));
        EXPECT_EQ(cache_.get("lesson.pdf", ceiling), std::string(ceiling, 'x'));
    }
    // The file the link pointed to stays untouched after its link is dropped.
    EXPECT_EQ(platform::FileIo::read(outside), "%PDF-outside");
}

TEST(KeyFileCacheShared, HasAFolderOfItsOwnUnderTheCaches)
{
    // The shared cache uses a folder of its own directly under the caches folder, never the caches
    // folder itself.
    std::string folder = KeyFileCache::shared().folderPath();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), platform::AppPaths::cachesDir());
    EXPECT_NE(folder, platform::AppPaths::cachesDir());
    EXPECT_EQ(KeyFileCache::shared().pathForKey("x.pdf"), folder + "/" + md5Hex("x.pdf") + ".pdf");
}

}  // namespace
