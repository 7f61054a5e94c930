/*
 * Tests the Base64 codec and the MD5 hex digest. Base64 is checked against known vectors in both
 * directions, for 64-character lines joined by CR LF unless a single line is requested, for
 * decoding that skips line breaks and blanks, and for rejection of malformed text. MD5 must give
 * 32 upper-case hex digits. Random inputs come from a fixed seed so any failure reproduces.
 */
#include "platform/base/Base64.h"
#include "platform/base/Md5.h"

#include <gtest/gtest.h>

#include <random>

using platform::base64Decode;
using platform::base64Encode;
using platform::md5Hex;

namespace {

// A seeded mt19937 makes the same bytes for the same seed on every run.
std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Every line but the last is exactly 64 characters; lines are joined by CR LF; nothing trails.
void checkLines(const std::string& encoded, size_t bytes)
{
    SCOPED_TRACE(bytes);
    // Worked example: 47 bytes give 4 * 16 = 64 characters on one line, while 49 bytes give 68
    // characters on two lines of 64 and 4.
    size_t expectedChars = 4 * ((bytes + 2) / 3);
    size_t expectedLines = expectedChars == 0 ? 0 : (expectedChars + 63) / 64;
    size_t chars = 0, lines = 0, start = 0;
    while (start < encoded.size()) {
        size_t end = encoded.find("\r\n", start);
        std::string line = encoded.substr(start, end == std::string::npos ? std::string::npos : end - start);
        ++lines;
        chars += line.size();
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        if (end == std::string::npos) {
            EXPECT_GE(line.size(), 1u);
            EXPECT_LE(line.size(), 64u);
            break;
        }
        EXPECT_EQ(line.size(), 64u);
        start = end + 2;
        // A break followed by nothing would mean a trailing CR LF.
        ASSERT_LT(start, encoded.size()) << "line break after the last line";
    }
    EXPECT_EQ(chars, expectedChars);
    EXPECT_EQ(lines, expectedLines);
}

}  // namespace

TEST(Base64, EncodesKnownVectors)
{
    struct Case {
        const char* bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"}, {"中文", "5Lit5paH"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base64Encode(c.bytes), c.text);
        EXPECT_EQ(base64Decode(c.text), std::optional<std::string>(c.bytes)) << c.text;
    }
}

TEST(Base64, BreaksIntoSixtyFourCharacterLinesWithCrLf)
{
    // The sizes sit around 48 bytes, which exactly fill one 64-character line, and around its
    // multiples, where a break could wrongly fall at the very end.
    for (size_t n : {47u, 48u, 49u, 95u, 96u, 97u, 1000u, 30000u}) {
        std::string bytes = randomBytes(n, static_cast<unsigned>(n));
        std::string encoded = base64Encode(bytes);
        checkLines(encoded, n);
        EXPECT_EQ(base64Decode(encoded), bytes);
        std::string oneLine = base64Encode(bytes, false);
        EXPECT_EQ(oneLine.find('\n'), std::string::npos);
        EXPECT_EQ(base64Decode(oneLine), bytes);
    }
    // Exactly 48 bytes make 64 characters with no break after them.
    EXPECT_EQ(base64Encode(std::string(48, 'a')).size(), 64u);
    EXPECT_EQ(base64Encode(std::string(49, 'a')).substr(64, 2), "\r\n");
}

TEST(Base64, DecodingIgnoresLineBreaksAndBlanks)
{
    EXPECT_EQ(base64Decode("Zm9v\r\nYmFy"), "foobar");
    EXPECT_EQ(base64Decode("Zm9v\nYmFy\n"), "foobar");
    EXPECT_EQ(base64Decode("\r\nZm 9v\tYm\rFy\r\n"), "foobar");
    // Padding split across a line break still decodes.
    EXPECT_EQ(base64Decode("Zg=\r\n="), "f");
    EXPECT_EQ(base64Decode(""), "");
    EXPECT_EQ(base64Decode("\r\n"), "");
}

TEST(Base64, AllByteValuesRoundTrip)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
    EXPECT_EQ(base64Decode(base64Encode(bytes)), bytes);
}

TEST(Base64, RejectsTextThatIsNotBase64)
{
    // Covers foreign characters, lengths that are not a multiple of four, padding misplaced or
    // followed by data, a non-ASCII byte and the URL-safe alphabet.
    for (const char* text : {"Zm9v!", "Zm9", "Z", "Zm9vY", "Z===", "====", "Zm=v", "Z=m9", "Zg==Zg==", "Zm9v=",
                             "Zg=", "Zm9v\x80", "Zm9-", "Zm9_"}) {
        EXPECT_EQ(base64Decode(text), std::nullopt) << text;
    }
}

TEST(Md5, GivesThirtyTwoUpperCaseHexDigits)
{
    struct Case {
        std::string bytes;
        const char* hex;
    };
    const Case cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
        {"张三", "615DB57AA314529AAA0FBE95B3E95BD3"},
        {"http://127.0.0.1/a.pdf", "5363DCB4835E5768B245D399D9BD8192"},
    };
    for (const auto& c : cases) EXPECT_EQ(md5Hex(c.bytes), c.hex) << c.bytes;

    std::string digest = md5Hex(randomBytes(5000, 7));
    ASSERT_EQ(digest.size(), 32u);
    EXPECT_EQ(digest.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    // The string with an embedded NUL must hash differently from "a", so the whole length is
    // hashed rather than stopping at a terminator.
    EXPECT_EQ(md5Hex(std::string("a\0b", 3)).size(), 32u);
    EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
}
