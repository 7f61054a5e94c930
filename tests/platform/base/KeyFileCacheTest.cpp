#include "TempFolder.h"

#include "platform/base/AppPaths.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Md5.h"

#include <gtest/gtest.h>

#include <filesystem>

using platform::KeyFileCache;
using platform::md5Hex;

namespace {

class KeyFileCacheTest : public ::testing::Test {
protected:
    TempFolder temp_;
    KeyFileCache cache_{temp_ / "Caches/KeyFileCache"};

    std::vector<std::string> filesInFolder() const
    {
        std::vector<std::string> names;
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
    const std::filesystem::path folder = std::filesystem::weakly_canonical(cache_.folderPath());
    const std::vector<std::string> keys = {"../../x", "a/b", "", "x.pdf", "x.p/df", "/etc/passwd", "..", ".", "a\\..\\b",
                                  std::string("nul\0byte", 8), "../x.pdf?y=/../../z", "~/x"};
    for (const std::string& key : keys) {
        SCOPED_TRACE(key);
        std::string name = KeyFileCache::fileNameForKey(key);
        EXPECT_EQ(name.find('/'), std::string::npos);
        EXPECT_NE(name.find_first_not_of('.'), std::string::npos);
        EXPECT_EQ(std::filesystem::path(cache_.pathForKey(key)).parent_path(), folder);

        ASSERT_TRUE(cache_.set(key, "bytes of " + key));
        EXPECT_EQ(cache_.get(key), "bytes of " + key);
    }
    // Every key went into its own file in the folder, and nowhere else.
    EXPECT_EQ(filesInFolder().size(), keys.size());
    EXPECT_EQ(static_cast<size_t>(std::distance(std::filesystem::recursive_directory_iterator(temp_.path()),
                                                 std::filesystem::recursive_directory_iterator())),
              2 + keys.size());   // Caches/, KeyFileCache/ and the files
}

TEST_F(KeyFileCacheTest, SetGetRemoveRoundTrip)
{
    const std::string bytes("%PDF-1.4\0\xff binary", 17);
    EXPECT_FALSE(cache_.has("lesson.pdf"));
    EXPECT_EQ(cache_.get("lesson.pdf"), std::nullopt);

    ASSERT_TRUE(cache_.set("lesson.pdf", bytes));
    EXPECT_TRUE(cache_.has("lesson.pdf"));
    EXPECT_EQ(cache_.get("lesson.pdf"), bytes);
    EXPECT_EQ(filesInFolder(), std::vector<std::string>{md5Hex("lesson.pdf") + ".pdf"});

    ASSERT_TRUE(cache_.set("lesson.pdf", std::string("v2")));
    EXPECT_EQ(cache_.get("lesson.pdf"), "v2");

    ASSERT_TRUE(cache_.set("empty", std::string()));
    EXPECT_TRUE(cache_.has("empty"));
    EXPECT_EQ(cache_.get("empty"), "");

    ASSERT_TRUE(cache_.remove("lesson.pdf"));
    EXPECT_FALSE(cache_.has("lesson.pdf"));
    EXPECT_TRUE(cache_.remove("lesson.pdf"));   // removing what is not there is fine

    ASSERT_TRUE(cache_.set("empty", std::nullopt));   // storing nothing removes
    EXPECT_FALSE(cache_.has("empty"));
    EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(KeyFileCacheTest, KeepsWorkingAfterItsFolderIsEmptiedOrRemoved)
{
    cache_.set("a.pdf", std::string("a"));
    std::filesystem::remove_all(cache_.folderPath());
    EXPECT_FALSE(cache_.has("a.pdf"));
    ASSERT_TRUE(cache_.set("b.pdf", std::string("b")));
    EXPECT_EQ(cache_.get("b.pdf"), "b");
}

TEST(KeyFileCacheShared, HasAFolderOfItsOwnUnderTheCaches)
{
    std::string folder = KeyFileCache::shared().folderPath();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), platform::AppPaths::cachesDir());
    EXPECT_NE(folder, platform::AppPaths::cachesDir());
    EXPECT_EQ(KeyFileCache::shared().pathForKey("x.pdf"), folder + "/" + md5Hex("x.pdf") + ".pdf");
}

}  // namespace
