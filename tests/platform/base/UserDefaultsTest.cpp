/*
 * Tests UserDefaults, a key-value store kept in one JSON file. Each test builds its own store on a
 * path inside a fresh temporary folder and often reopens the same path to prove a value reached
 * the disk. The tests cover every Value kind surviving a round trip, absent versus stored false,
 * lenient typed reads, and recovery from a damaged file. They also cover writes that fail, and how
 * standard() follows the data folder configured in AppPaths.
 */
#include "TempFolder.h"

#include "platform/base/AppPaths.h"
#include "platform/base/FileIo.h"
#include "platform/base/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using platform::FileIo;
using platform::UserDefaults;
using platform::Value;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
    TempFolder temp_;
    // Members are built in declaration order, so temp_ exists before path_ is formed from it.
    std::string path_ = temp_ / "UserDefaults.json";

    std::string fileText() { return FileIo::read(path_).value_or(""); }
    size_t filesInFolder()
    {
        size_t n = 0;
        // Counts every entry, including temporary files left by a write, so the caller can tell
        // whether only the store file remains.
        for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(temp_.path())) ++n;
        return n;
    }
};

Value schoolRecord()
{
    return Value::dict({{"id", 7},
                        {"name", "第一中学"},
                        {"serverUrl", "http://127.0.0.1:8601/"},
                        {"logo", Value::null()},
                        {"tags", Value::array({"a", 1, Value::null()})},
                        {"ratio", 736.0}});
}

TEST_F(UserDefaultsTest, EveryKindSurvivesAReopenAsTheSameKind)
{
    // The large integer 2^53+1 cannot be held exactly as a double. 736.0 must come back as a
    // Double and not an integer. The byte data holds a NUL, 0xff and line endings, and the
    // dictionaries nest arrays and null, so each case checks that both the kind and the exact
    // value are kept.
    const std::vector<std::pair<std::string, Value>> cases = {
        {"false", false},
        {"true", true},
        {"zero", 0},
        {"bigId", 9007199254740993LL},
        {"wholeDouble", 736.0},
        {"fraction", 0.1},
        {"huge", 1e300},
        {"text", "中文 \"quoted\" \\ \n"},
        {"emptyText", ""},
        {"bytes", Value::data(std::string("\0\x01\xff\r\n", 5))},
        {"null", Value::null()},
        {"emptyDict", Value::dict()},
        {"school", schoolRecord()},
        {"list", Value::array({schoolRecord(), Value::array(), 1.5})},
    };
    {
        UserDefaults store(path_);
        for (const auto& [key, value] : cases) ASSERT_TRUE(store.set(key, value)) << key;
    }
    UserDefaults reopened(path_);
    for (const auto& [key, value] : cases) {
        Value read = reopened.get(key);
        EXPECT_EQ(read.kind(), value.kind()) << key;
        EXPECT_EQ(read, value) << key << ": " << read.description();
    }
    Value school = reopened.get("school");
    // Key order in a dictionary is kept through the file, not only the set of keys.
    EXPECT_EQ(school.keys(), schoolRecord().keys());   // order kept
    EXPECT_TRUE(school["logo"].isNull());
    EXPECT_EQ(school["ratio"].kind(), Value::Kind::Double);
}

TEST_F(UserDefaultsTest, StoredFalseIsAValueAbsentIsNot)
{
    UserDefaults store(path_);
    EXPECT_FALSE(store.has("hasLogin"));
    EXPECT_TRUE(store.get("hasLogin").isAbsent());

    // Stored false counts as present, in this store and in a new one reading the same file.
    // Removing the key, or setting an absent Value, makes has() false again.
    store.set("hasLogin", false);
    EXPECT_TRUE(store.has("hasLogin"));
    EXPECT_FALSE(store.boolForKey("hasLogin"));
    EXPECT_TRUE(UserDefaults(path_).has("hasLogin"));

    store.remove("hasLogin");
    EXPECT_FALSE(store.has("hasLogin"));
    store.set("hasLogin", true);
    store.set("hasLogin", Value());   // setting nothing removes
    EXPECT_FALSE(UserDefaults(path_).has("hasLogin"));
}

TEST_F(UserDefaultsTest, TypedReadsAreLenient)
{
    UserDefaults store(path_);
    // "12abc" reads as 12 and "YES" as true. A missing key reads as 0 or "" rather than failing.
    store.set("num", "12abc");
    store.set("flag", "YES");
    store.set("lat", 30.25);
    EXPECT_EQ(store.integerForKey("num"), 12);
    EXPECT_TRUE(store.boolForKey("flag"));
    EXPECT_DOUBLE_EQ(store.doubleForKey("lat"), 30.25);
    EXPECT_EQ(store.stringForKey("lat"), "30.25");
    EXPECT_EQ(store.stringForKey("missing"), "");
    EXPECT_EQ(store.integerForKey("missing"), 0);
}

TEST_F(UserDefaultsTest, ChangingAReadDictionaryDoesNotChangeTheStore)
{
    UserDefaults store(path_);
    Value school = schoolRecord();
    store.set("school", school);
    // Neither the dictionary passed to set nor the one returned by get shares storage with what
    // the store holds.
    school.set("name", "changed after set");
    Value read = store.get("school");
    read.set("name", "changed after get");
    EXPECT_EQ(store.get("school")["name"].toText(), "第一中学");
}

TEST_F(UserDefaultsTest, DamagedFileGivesAnEmptyStoreAndIsKeptAside)
{
    {
        UserDefaults store(path_);
        store.set("school", schoolRecord());
        store.set("hasLogin", true);
    }
    // The text of a good file is the source for the first damaged case, a cut after half its
    // length.
    std::string whole = fileText();
    // A file cut short, then files that are JSON but not a store.
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string(), std::string("[1,2]"),
          std::string(R"({"format":1,"values":{"k":["x","not base64!"]}})"),
          std::string(R"({"format":1,"values":{"k":["i","12"]}})"), std::string(R"({"format":2,"values":{}})")}) {
        SCOPED_TRACE(damaged);
        // Each damaged file must open as an empty store that can still be written and read back,
        // whether it is cut short, empty, a JSON array, an entry the store cannot decode, or an
        // unknown format number.
        ASSERT_TRUE(FileIo::writeAtomically(path_, damaged, false));
        UserDefaults store(path_);
        EXPECT_FALSE(store.has("school"));
        EXPECT_FALSE(store.has("hasLogin"));
        ASSERT_TRUE(store.set("hasLogin", true));
        EXPECT_TRUE(UserDefaults(path_).boolForKey("hasLogin"));
    }
    // The first damaged copy is never overwritten by later ones.
    EXPECT_EQ(FileIo::read(path_ + ".damaged").value_or(""), whole.substr(0, whole.size() / 2));
    // After six damaged starts, a copy whose name ends in "-5" exists beside the first, so later
    // damaged files get numbered names rather than replacing it.
    EXPECT_TRUE(FileIo::read(path_ + ".damaged-5").has_value());
}

TEST_F(UserDefaultsTest, WritesLeaveOnlyThePrivateStoreFile)
{
    UserDefaults store(path_);
    // Twenty saves in a row leave one file, readable and writable by the owner only, that holds
    // the last value.
    for (int i = 0; i < 20; ++i) store.set("count", i);
    EXPECT_EQ(filesInFolder(), 1u);   // no temporary files left behind
    struct stat info {};
    ASSERT_EQ(::stat(path_.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(UserDefaults(path_).integerForKey("count"), 19);
}

TEST_F(UserDefaultsTest, FailedWriteKeepsTheValueForThisRunAndSaysSo)
{
    // The parent folder does not exist, so the save fails and set returns false, yet the value
    // stays readable in memory for this run.
    UserDefaults store(temp_ / "missing-folder/UserDefaults.json");
    EXPECT_FALSE(store.set("hasLogin", true));
    EXPECT_TRUE(store.boolForKey("hasLogin"));
}

// A file past what a start reads is never written: the write fails, the value stays for this
// run, and the file keeps what it had, which the next start reads.
TEST_F(UserDefaultsTest, AWritePastTheCeilingFailsAndTheFileKeepsWhatItHad)
{
    UserDefaults store(path_);
    ASSERT_TRUE(store.set("hasLogin", true));
    const std::string before = fileText();
    // A string as long as kMaxFileBytes makes the encoded file larger than the ceiling, so the
    // write is refused and the old file stays as it was.
    EXPECT_FALSE(store.set("userInfo", std::string(UserDefaults::kMaxFileBytes, 'x')));
    EXPECT_EQ(store.stringForKey("userInfo").size(), UserDefaults::kMaxFileBytes);
    EXPECT_EQ(fileText(), before);
    UserDefaults again(path_);
    EXPECT_TRUE(again.boolForKey("hasLogin"));
    EXPECT_FALSE(again.has("userInfo"));
}

TEST(UserDefaultsStandard, LivesInTheDataFolderAndFollowsIt)
{
    // standard() follows the folder set by AppPaths::configure, and switching folders shows that
    // folder's store. The previous folder is restored at the end because the setting applies to
    // the whole process.
    std::string previous = platform::AppPaths::dataDir();
    TempFolder temp;
    ASSERT_TRUE(platform::AppPaths::configure(temp / "one"));
    UserDefaults::standard().set("buldingId", "12");
    EXPECT_EQ(UserDefaults::standard().path().rfind(temp / "one/", 0), 0u);

    ASSERT_TRUE(platform::AppPaths::configure(temp / "two"));
    EXPECT_FALSE(UserDefaults::standard().has("buldingId"));

    ASSERT_TRUE(platform::AppPaths::configure(temp / "one"));
    EXPECT_EQ(UserDefaults::standard().stringForKey("buldingId"), "12");
    ASSERT_TRUE(platform::AppPaths::configure(previous));
}

}  // namespace
