#include "ClassroomStreamParser.h"

#include <gtest/gtest.h>

#include <random>

using schoolsim::ClassroomMessage;
using schoolsim::ClassroomStreamParser;
using Kind = ClassroomMessage::Kind;

namespace {

const std::string D(ClassroomStreamParser::kDelimiter);

std::string describe(const std::vector<ClassroomMessage>& pieces)
{
    std::string out;
    for (const auto& piece : pieces) {
        std::string bytes;
        for (char c : piece.bytes) bytes += c == '\r' ? "\\r" : c == '\n' ? "\\n" : std::string(1, c);
        out += std::string(out.empty() ? "" : " | ") + schoolsim::kindName(piece.kind) + ":" + bytes;
    }
    return out;
}

std::vector<ClassroomMessage> parseInParts(const std::string& stream, const std::vector<size_t>& cuts)
{
    ClassroomStreamParser parser;
    std::vector<ClassroomMessage> out;
    size_t from = 0;
    for (size_t cut : cuts) {
        for (auto& piece : parser.feed(std::string_view(stream).substr(from, cut - from))) out.push_back(piece);
        from = cut;
    }
    for (auto& piece : parser.feed(std::string_view(stream).substr(from))) out.push_back(piece);
    for (auto& piece : parser.finish()) out.push_back(piece);
    return out;
}

// Whole, then one byte at a time: the cuts must not depend on how the bytes came.
void check(const std::string& stream, const std::string& expected)
{
    EXPECT_EQ(describe(parseInParts(stream, {})), expected) << "whole";
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < stream.size(); ++i) everyByte.push_back(i);
    EXPECT_EQ(describe(parseInParts(stream, everyByte)), expected) << "byte by byte";
}

}  // namespace

TEST(ClassroomStreamParser, CutsAtDelimitersAndKeepAliveLines)
{
    check(R"({"FLAG":"0"})" + D, R"(message:{"FLAG":"0"})");
    check("{}" + D + "{}" + D, "message:{} | message:{}");
    check(D, "message:");
    check("keep alive, GID:12.\r\n", "keep-alive:keep alive, GID:12.\\r\\n");
    check("a\r\n\r\n", "keep-alive:a\\r\\n | keep-alive:\\r\\n");
    check("k\r\n{}" + D + "k2\r\n", "keep-alive:k\\r\\n | message:{} | keep-alive:k2\\r\\n");
    // A line end that the delimiter follows is part of the message.
    check("x\r\n" + D, "message:x\\r\\n");
    // The start of a delimiter after a line end, then something else: still a line.
    check("k\r\nabcX{}" + D, "keep-alive:k\\r\\n | message:abcX{}");
    check("abcdefghijklmnopqrstuvwxyz\r\n", "keep-alive:abcdefghijklmnopqrstuvwxyz\\r\\n");
    // What the connection's end leaves over.
    check("k\r\nabc", "keep-alive:k\\r\\n | unfinished:abc");
    check("{\"half", "unfinished:{\"half");
    check("{}" + D.substr(0, 26), "unfinished:{}abcdefghijklmnopqrstuvwxyz");
    check("", "");
}

// A random stream of messages and lines, cut at random places, must give back exactly the
// pieces it was made of.
TEST(ClassroomStreamParser, RandomlySplitStreamGivesItsPieces)
{
    std::mt19937 random(20240611);
    const std::vector<std::string> fragments = {"{", "}", "\"", "x", "1", "\r", "\n", "abc", "abcdefghijklm",
                                                D.substr(0, 26), "\xe4\xb8\xad", " ", ":"};
    auto randomBody = [&](bool message) {
        std::string body;
        for (int n = std::uniform_int_distribution(0, 8)(random); n > 0; --n)
            body += fragments[std::uniform_int_distribution<size_t>(0, fragments.size() - 1)(random)];
        // Bodies that would be cut inside are not pieces of their own.
        while (body.find("\r\n") != std::string::npos || body.find(D) != std::string::npos) body.pop_back();
        if (message && random() % 4 == 0) body += "\r\n";   // a line end right before the delimiter
        return body;
    };

    for (int round = 0; round < 500; ++round) {
        std::string stream;
        std::vector<ClassroomMessage> expected;
        bool afterLine = false;
        for (int n = std::uniform_int_distribution(0, 12)(random); n > 0; --n) {
            if (random() % 3 == 0) {
                std::string line = randomBody(false) + "\r\n";
                stream += line;
                expected.push_back({Kind::KeepAlive, line, 0});
                afterLine = true;
            } else {
                std::string body = randomBody(true);
                // An empty message right after a line would read as that line ending in the
                // delimiter: the stream cannot tell them apart.
                if (body.empty() && afterLine) body = "{}";
                stream += body + D;
                expected.push_back({Kind::Message, body, 0});
                afterLine = false;
            }
        }
        std::vector<size_t> cuts;
        for (size_t i = 1; i < stream.size(); ++i)
            if (random() % 5 == 0) cuts.push_back(i);
        ASSERT_EQ(describe(parseInParts(stream, cuts)), describe(expected)) << "round " << round;
    }
}
