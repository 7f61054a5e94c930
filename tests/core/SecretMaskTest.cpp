/*
 * Checks how SecretMask hides secret values before they reach a log: which field names count as
 * secret, and how form fields, parsed JSON, raw reply text and address query strings get *** in
 * place of those values. Replies too long are cut to a bounded head that ends on a whole
 * character, followed by the total length.
 */
#include "core/SecretMask.h"

#include "platform/base/JsonCodec.h"

#include <gtest/gtest.h>

using platform::JsonCodec;

TEST(SecretMaskTest, SecretNamesIgnoreLetterCase)
{
    // Matching ignores case, and the secret word may sit anywhere in the name.
    for (const char* name : {"password", "newPassWord", "PASSWORD2", "sessionId", "SESSION", "token", "pushToken",
                             "access_TOKEN", "confirmPwd", "validCode"})
        EXPECT_TRUE(SecretMask::isSecretName(name)) << name;
    // Fragments such as pass, sess or tok are not enough, and the empty name is not secret.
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
    // The whole value under a secret key is replaced, even an object or null.
    auto masked = SecretMask::masked(JsonCodec::parse(
        R"({"id":1,"sessionId":"S","result":[{"token":{"a":1},"name":"x"}],"oldPassword":null})"));
    EXPECT_EQ(JsonCodec::serialize(masked),
              R"({"id":1,"sessionId":"***","result":[{"token":"***","name":"x"}],"oldPassword":"***"})");
}

TEST(SecretMaskTest, ReplyTextThatIsNotJsonShowsOnlyItsLength)
{
    // Text that does not parse shows nothing of its content; "password=abc" gives its 12 bytes.
    EXPECT_EQ(SecretMask::replyText("password=abc"), "(12 bytes, not JSON)");
    EXPECT_EQ(SecretMask::replyText(R"({"token":"t"})"), R"({"token":"***"})");
}

TEST(SecretMaskTest, AddressQueryValuesAreMasked)
{
    EXPECT_EQ(SecretMask::addressText("http://h/a.mp4?token=abc&n=1#x"), "http://h/a.mp4?token=***&n=1#x");
    EXPECT_EQ(SecretMask::addressText("http://h/p?sessionId=1&Password=2"), "http://h/p?sessionId=***&Password=***");
    EXPECT_EQ(SecretMask::addressText("http://h/app/x.action"), "http://h/app/x.action");
}

// The log's head of a reply: whole when short; else at most its bound, cut at a character,
// with the body's length; secrets masked either way.
TEST(SecretMaskTest, ReplyTextIsBoundedAtACharacterWithTheLength)
{
    // A body no longer than the bound is shown whole.
    EXPECT_EQ(SecretMask::replyText(JsonCodec::parse(R"({"pwd":"p","n":1})"), 17), R"({"pwd":"***","n":1})");
    std::string text = "{\"pwd\":\"p\",\"list\":[\"" + std::string(3000, 'a');
    for (int i = 0; i < 1000; ++i) text += "中";
    text += "\"]}";
    const std::string shown = SecretMask::replyText(JsonCodec::parse(text), text.size());
    const std::string tail = "... (" + std::to_string(text.size()) + " bytes in all)";
    ASSERT_TRUE(shown.ends_with(tail)) << shown;
    const std::string head = shown.substr(0, shown.size() - tail.size());
    EXPECT_LE(head.size(), SecretMask::kReplyHeadBytes);
    // Each added character takes three bytes, so a cut kept at a character boundary lands at most
    // two bytes short of the bound.
    EXPECT_GT(head.size(), SecretMask::kReplyHeadBytes - 3);
    EXPECT_TRUE(head.starts_with(R"({"pwd":"***","list":["aaa)"));
    EXPECT_TRUE(head.ends_with("中"));
}
