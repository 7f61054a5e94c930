/*
 * Tests EmojiTable parsing and the bundled table. Text is cut into lines only at "\r\n", and each
 * line is an image, a comma and a token. Lines without a token are skipped, and a later line for
 * the same token replaces the image but keeps the first position. matchOrder lists tokens longest
 * first. The bundled face.txt must hold sixty well-formed tokens for face_1.png to face_60.png.
 */
#include "core/EmojiTable.h"

#include "platform/base/Utf16.h"
#include "platform/gfx/Bundle.h"

#include <gtest/gtest.h>

#include <set>

TEST(EmojiTableTest, LinesAreImageThenTokenAndTheLaterLineWins)
{
    // Fields after the token are ignored, and the blank, comma-less and empty-token lines add
    // nothing, which leaves two entries.
    auto table = EmojiTable::fromText("a.png,[ok],extra\r\nb.png,[hi]\r\n\r\nno comma\r\nc.png,\r\nd.png,[ok]\r\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(*table.imageFor("[ok]"), "d.png");
    EXPECT_EQ(*table.imageFor("[hi]"), "b.png");
    EXPECT_EQ(table.imageFor("[no]"), nullptr);
    EXPECT_EQ(table.entries()[0].first, "[ok]") << "the table keeps its first order";
}

TEST(EmojiTableTest, OnlyCrLfEndsALine)
{
    // The bare "\n" stays inside the single line, so the token runs up to the second comma and is
    // "[x1]\nb.png".
    auto table = EmojiTable::fromText("a.png,[x1]\nb.png,[x2]");
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(*table.imageFor("[x1]\nb.png"), "a.png");
}

TEST(EmojiTableTest, MatchOrderIsLongestFirst)
{
    // Longer tokens come first, so "[ab]c]" is tried before its prefix "[ab]".
    auto table = EmojiTable::fromText("a,[ab]\r\nb,[ab]c]\r\nc,[zz]\r\nd,[abcd]");
    EXPECT_EQ(table.matchOrder(), (std::vector<std::string>{"[ab]c]", "[abcd]", "[ab]", "[zz]"}));
}

TEST(EmojiTableTest, BundleTableHasOneWellFormedTokenForEachOfTheSixtyPictures)
{
    auto raw = platform::Bundle::readText("face", "txt");
    ASSERT_TRUE(raw.has_value());
    // Every "\n" must follow a "\r", since only CRLF ends a line.
    for (size_t at = raw->find('\n'); at != std::string::npos; at = raw->find('\n', at + 1))
        ASSERT_TRUE(at > 0 && (*raw)[at - 1] == '\r') << "every line ends in \\r\\n (check .gitattributes)";

    auto table = EmojiTable::fromBundle();
    ASSERT_EQ(table.size(), 60u);
    std::set<std::string> images;
    for (const auto& [token, image] : table.entries()) {
        SCOPED_TRACE(token);
        images.insert(image);
        std::u16string units = platform::utf8ToUtf16(token);
        EXPECT_GE(units.size(), 4u) << "shorter tokens would not be matched at the end of a text";
        EXPECT_EQ(units.front(), u'[');
        EXPECT_EQ(units.back(), u']');
        EXPECT_EQ(token.find_first_of("[],\r\n", 1), token.size() - 1) << "nothing but the name inside";
    }
    // Each of face_1.png to face_60.png appears exactly once.
    for (int n = 1; n <= 60; ++n) EXPECT_EQ(images.count("face_" + std::to_string(n) + ".png"), 1u) << n;
}
