/*
 * Tests LoginStore's reads and writes of login state kept in UserDefaults, under the keys the
 * fixture clears before each test: the login flag, the teacher role, the user's own record as JSON
 * text, the school dictionary, the download type and a location. Several tests reload UserDefaults
 * to check that values survive a round trip through storage. The sign-in tests pass parsed server
 * replies through ReplyEnvelope and check that only a reply whose result is a usable record
 * changes anything. The last test checks that OwnUserRecord reads the record LoginStore stores.
 */
#include "core/LoginStore.h"

#include "core/OwnUserRecord.h"
#include "core/ReplyEnvelope.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/UserDefaults.h"

#include <gtest/gtest.h>

using platform::JsonCodec;
using platform::UserDefaults;
using platform::Value;

namespace {

class LoginStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Removing every key gives each test the first-start state; any further key LoginStore
        // uses would have to be added here to keep the tests apart.
        for (const char* key : {"hasLogin", "teacher", "userInfo", "school", "downloadType", "latitude", "longitude"})
            UserDefaults::standard().remove(key);
    }
};

TEST_F(LoginStoreTest, FirstStartReadsFalseAndEmpty)
{
    EXPECT_FALSE(LoginStore::hasLogin());
    EXPECT_FALSE(LoginStore::hasLoginValue());
    EXPECT_FALSE(LoginStore::isTeacher());
    EXPECT_TRUE(LoginStore::ownRecord().isAbsent());
    // With no record stored, userId is a null value whose description reads "(null)".
    EXPECT_EQ(LoginStore::userId().description(), "(null)");
    EXPECT_EQ(LoginStore::schoolServiceURL(), "");
}

TEST_F(LoginStoreTest, StoredFalseStillCountsAsAValue)
{
    LoginStore::setHasLogin(false);
    EXPECT_FALSE(LoginStore::hasLogin());
    // hasLoginValue reports whether the key is stored at all, so a stored false differs from never
    // having signed in.
    EXPECT_TRUE(LoginStore::hasLoginValue());
}

TEST_F(LoginStoreTest, LogOutKeepsRecordAndRole)
{
    LoginStore::setTeacher(true);
    LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":7,"sessionId":"s1"})"));
    LoginStore::setHasLogin(true);
    LoginStore::setHasLogin(false);
    // Reloading reads back from storage, so the checks below see the persisted values.
    UserDefaults::standard().reload();
    EXPECT_TRUE(LoginStore::isTeacher());
    EXPECT_EQ(LoginStore::userId().toInt(), 7);
    EXPECT_EQ(LoginStore::sessionId().toText(), "s1");
}

TEST_F(LoginStoreTest, PatchKeepsUnknownFieldsAndTheirForm)
{
    LoginStore::replaceOwnRecord(
        JsonCodec::parse(R"({"id":"12","phone":"1380000","extra":{"deep":[1,null]},"score":1.5})"));
    LoginStore::patchOwnRecord("phone", Value("1390000"));
    // The patched text keeps the key order, the string id, the nested null and the 1.5, so only
    // the named field is replaced and every unknown field is kept.
    EXPECT_EQ(UserDefaults::standard().get("userInfo").toText(),
              R"({"id":"12","phone":"1390000","extra":{"deep":[1,null]},"score":1.5})");
}

TEST_F(LoginStoreTest, SchoolReadsBackAsTheSameDictionary)
{
    Value school = Value::dict({{"schoolId", 3}, {"schoolServiceURL", "http://127.0.0.1:1/"}, {"verificationUrl", Value::null()}});
    LoginStore::setSchool(school);
    UserDefaults::standard().reload();
    Value back = LoginStore::school();
    ASSERT_TRUE(back.isDict());
    // The null inside the dictionary must survive the round trip for the two values to compare
    // equal.
    EXPECT_EQ(back, school);
    EXPECT_EQ(LoginStore::schoolServiceURL(), "http://127.0.0.1:1/");
}

TEST_F(LoginStoreTest, UnparsableRecordReadsAsNoRecord)
{
    UserDefaults::standard().set("userInfo", Value("{not json"));
    // Stored text that is not JSON reads as an absent record, and userId then converts to 0.
    EXPECT_TRUE(LoginStore::ownRecord().isAbsent());
    EXPECT_EQ(LoginStore::userId().toInt(), 0);
}

TEST_F(LoginStoreTest, LocationUsesSixDecimals)
{
    LoginStore::setLocation(31.5, -121.25);
    // Both coordinates are formatted with six digits after the point, padded with zeros.
    EXPECT_EQ(LoginStore::latitude(), "31.500000");
    EXPECT_EQ(LoginStore::longitude(), "-121.250000");
}

TEST_F(LoginStoreTest, LoginIsStoredOnlyFromAUsableOwnRecord)
{
    // None of these gives a result that is a dictionary whose id is a number or a non-empty
    // string; the last entry is plain text that is not JSON.
    const char* unusable[] = {
        R"({"STATUS":0})",
        R"({"STATUS":0,"result":null})",
        R"({"STATUS":0,"result":[{"id":1}]})",
        R"({"STATUS":0,"result":"ok"})",
        R"({"STATUS":0,"result":{"sessionId":"s"}})",
        R"({"STATUS":0,"result":{"id":"","sessionId":"s"}})",
        R"({"STATUS":0,"result":{"id":null}})",
        R"({"STATUS":0,"result":{"id":true}})",
        R"({"STATUS":0,"result":{"id":{"v":1}}})",
        "not json",
    };
    // The record and download type stored here must come through every rejected reply unchanged.
    LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":5,"nickName":"earlier"})"));
    LoginStore::setDownloadType(Value("pdf"));
    for (const char* text : unusable) {
        SCOPED_TRACE(text);
        ReplyEnvelope reply(JsonCodec::parse(text));
        EXPECT_FALSE(LoginStore::storeLogin(reply));
        EXPECT_FALSE(LoginStore::storeResetLogin(reply));
        // refreshOwnRecord takes only the result and must reject the same shapes.
        EXPECT_FALSE(LoginStore::refreshOwnRecord(reply.result()));
        EXPECT_FALSE(LoginStore::hasLoginValue());
        EXPECT_EQ(LoginStore::ownRecord()["nickName"].toText(), "earlier");
        EXPECT_EQ(LoginStore::downloadType().toText(), "pdf");
    }
}

TEST_F(LoginStoreTest, SignInStoresRecordDownloadTypeAndFlag)
{
    LoginStore::setDownloadType(Value("pdf"));
    ASSERT_TRUE(LoginStore::storeLogin(ReplyEnvelope(JsonCodec::parse(R"({"STATUS":0,"result":{"id":"88","x":[1]}})"))));
    EXPECT_TRUE(LoginStore::hasLogin());
    EXPECT_EQ(UserDefaults::standard().get("userInfo").toText(), R"({"id":"88","x":[1]})");
    EXPECT_FALSE(UserDefaults::standard().has("downloadType")) << "a reply without it removes the stored one";

    // An id of 0 is still usable: only its type, and for strings its emptiness, decide whether a
    // record is accepted.
    ASSERT_TRUE(LoginStore::storeLogin(ReplyEnvelope(JsonCodec::parse(R"({"STATUS":0,"result":{"id":0},"downloadType":"pdf"})"))));
    EXPECT_EQ(LoginStore::downloadType().toText(), "pdf");
    EXPECT_EQ(LoginStore::userId().toInt(), 0);
}

TEST_F(LoginStoreTest, ResetSignInLeavesDownloadTypeAlone)
{
    LoginStore::setDownloadType(Value("pdf"));
    ASSERT_TRUE(LoginStore::storeResetLogin(ReplyEnvelope(JsonCodec::parse(R"({"STATUS":0,"result":{"id":9},"downloadType":"doc"})"))));
    EXPECT_TRUE(LoginStore::hasLogin());
    EXPECT_EQ(LoginStore::userId().toInt(), 9);
    // storeResetLogin ignores the reply's "doc" and keeps the stored "pdf".
    EXPECT_EQ(LoginStore::downloadType().toText(), "pdf");
}

TEST_F(LoginStoreTest, OwnRecordIsReadAfreshAtEveryUse)
{
    EXPECT_FALSE(OwnUserRecord::read().exists());
    EXPECT_EQ(OwnUserRecord::read().nickName().toText(), "");
    LoginStore::replaceOwnRecord(JsonCodec::parse(R"({"id":3,"nickName":"王","searchAuth":1,"studentNo":"s1"})"));
    OwnUserRecord before = OwnUserRecord::read();
    OwnUserRecord::patch("searchAuth", Value(0));
    EXPECT_EQ(before.searchAuth().toInt(), 1) << "a record once read is the caller's copy";
    // A fresh read sees the patch and keeps the other fields, including the non-ASCII nickName.
    OwnUserRecord after = OwnUserRecord::read();
    EXPECT_EQ(after.searchAuth().toInt(), 0);
    EXPECT_EQ(after.nickName().toText(), "王");
    EXPECT_EQ(after["studentNo"].toText(), "s1");
}

}  // namespace
