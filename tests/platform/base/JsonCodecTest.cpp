#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include "support/PeakMemory.h"

#include <climits>
#include <cmath>

using platform::JsonCodec;
using platform::Value;

namespace {

// Parses, serialises, and parses the serialised text again: both parses must agree.
void checkRoundTrip(const std::string& text, const std::string& expected)
{
    SCOPED_TRACE(text);
    Value parsed = JsonCodec::parse(text);
    ASSERT_FALSE(parsed.isAbsent());
    std::string serialized = JsonCodec::serialize(parsed);
    EXPECT_EQ(serialized, expected);
    Value again = JsonCodec::parse(serialized);
    EXPECT_EQ(again, parsed);
    EXPECT_EQ(JsonCodec::serialize(again), serialized);
}

void checkRejected(const std::string& text)
{
    SCOPED_TRACE(testing::PrintToString(text));
    Value parsed;
    EXPECT_NO_THROW(parsed = JsonCodec::parse(text));
    EXPECT_TRUE(parsed.isAbsent()) << JsonCodec::serialize(parsed);
}

}  // namespace

TEST(JsonCodecRoundTrip, KeepsTextsNumbersAndStructure)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        // Chinese and other non-ASCII text travels as raw UTF-8.
        {R"({"nickName":"张三","content":"上课了😀"})", R"({"nickName":"张三","content":"上课了😀"})"},
        {R"(["\u4e2d\u6587","\u00e9","\ud83d\ude00"])", R"(["中文","é","😀"])"},
        // Escapes.
        {R"(["q\"b\\s\/n\nr\rt\tb\bf\f"])", R"(["q\"b\\s/n\nr\rt\tb\bf\f"])"},
        {R"(["\u0001\u001f\u007f"])", "[\"\\u0001\\u001f\x7f\"]"},
        // Nesting, empty containers, key order as received.
        {R"([[1,[2,[3,[]]]],{},[{}],{"z":{"y":[null,true,false]},"a":0}])",
         R"([[1,[2,[3,[]]]],{},[{}],{"z":{"y":[null,true,false]},"a":0}])"},
        // Integers keep every digit.
        {R"({"id":9007199254740993})", R"({"id":9007199254740993})"},
        {R"([9223372036854775807,-9223372036854775808])", R"([9223372036854775807,-9223372036854775808])"},
        {R"([18446744073709551615])", R"([18446744073709551615])"},
        {R"([0,-0,-1])", R"([0,0,-1])"},
        // Doubles: shortest form that reads back the same, no ".0" on whole values.
        {R"([736,736.0,7.36e2])", R"([736,736,736])"},
        {R"([0.1,-2.5,1e300,1E-7,100.33333587646484])", R"([0.1,-2.5,1e+300,1e-07,100.33333587646484])"},
        {R"([100.33333333333333,0.30000000000000004])", R"([100.33333333333333,0.30000000000000004])"},
        // Repeated keys: the last value wins.
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        // White space around and inside.
        {" \r\n\t{ \"a\" : [ 1 , 2 ] }\n ", R"({"a":[1,2]})"},
        // A UTF-8 byte-order mark in front, as some servers send it.
        {"\xef\xbb\xbf{\"a\":1}", R"({"a":1})"},
    };
    for (const auto& c : cases) checkRoundTrip(c.text, c.expected);
}

TEST(JsonCodecRoundTrip, ValuesKeepTheirKinds)
{
    Value v = JsonCodec::parse(R"({"i":736,"d":736.5,"big":9007199254740993,"s":"12","n":null,"t":true})");
    EXPECT_EQ(v["i"].kind(), Value::Kind::Int);
    EXPECT_EQ(v["d"].kind(), Value::Kind::Double);
    EXPECT_EQ(v["big"].toInt(), 9007199254740993LL);
    EXPECT_EQ(v["big"].description(), "9007199254740993");
    EXPECT_EQ(v["s"].kind(), Value::Kind::Text);
    EXPECT_TRUE(v["n"].isNull());
    EXPECT_TRUE(v["t"].isBool());
}

TEST(JsonCodecRoundTrip, BareTopLevelValuesAreAccepted)
{
    EXPECT_EQ(JsonCodec::parse("12").toInt(), 12);
    EXPECT_EQ(JsonCodec::parse(" 1.5 ").toDouble(), 1.5);
    EXPECT_EQ(JsonCodec::parse(R"("文字")").toText(), "文字");
    EXPECT_TRUE(JsonCodec::parse("true").toBool());
    EXPECT_TRUE(JsonCodec::parse("false").isBool());
    Value null = JsonCodec::parse("null");
    EXPECT_TRUE(null.isNull());
    EXPECT_FALSE(null.isAbsent());
}

TEST(JsonCodecParse, RejectsAnythingButExactlyOneValue)
{
    const std::string rejected[] = {
        "",
        "   \n",
        "{",
        "}",
        "[1,]",
        "[1 2]",
        R"({"a":})",
        R"({"a" 1})",
        R"({a:1})",
        "{'a':1}",
        R"({"a":1,})",
        "nul",
        "True",
        "NaN",
        "Infinity",
        "01",
        "+1",
        ".5",
        "1.",
        "0x10",
        "1e400",
        "\"unterminated",
        "\"tab\tinside\"",
        "\"line\nbreak\"",
        R"("\x")",
        R"("\u12")",
        R"("\ud800")",          // lone surrogate
        R"("\udc00\ud800")",
        // Trailing bytes after a complete value.
        "{\"a\":1}abcdefghijklmnopqrstuvwxyz\n",
        R"({"a":1}{"b":2})",
        "[1] x",
        "12 13",
        std::string("{\"a\":1}\0", 8),
        std::string("{\"a\":1}\0garbage", 15),
        std::string("[\"a\0b\"]", 7),
        // Invalid UTF-8.
        "\"\xff\"",
        "\"\xc3\"",              // truncated sequence
        "\"\xc0\xaf\"",          // overlong form
        "\"\xed\xa0\x80\"",      // encoded surrogate
        "\"\xf4\x90\x80\x80\"",  // beyond U+10FFFF
        "{\"\xe4\xb8\":1}",
    };
    for (const auto& text : rejected) checkRejected(text);
}

TEST(JsonCodecParse, DeepNestingFailsCleanlyInsteadOfExhaustingTheStack)
{
    const size_t depth = 200000;
    checkRejected(std::string(depth, '[') + std::string(depth, ']'));
    checkRejected(std::string(depth, '['));
    std::string objects;
    for (size_t i = 0; i < depth; ++i) objects += "{\"a\":";
    checkRejected(objects);

    // Ordinary nesting is far below the limit.
    std::string moderate(200, '[');
    moderate += '1';
    moderate.append(200, ']');
    Value v = JsonCodec::parse(moderate);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(JsonCodec::serialize(v), moderate);
}

TEST(JsonCodecSerialize, CompactWithAbsentEntriesLeftOut)
{
    Value d = Value::dict({{"a", 1}, {"b", Value::null()}, {"c", Value::array({Value(), 2})}});
    EXPECT_EQ(JsonCodec::serialize(d), R"({"a":1,"b":null,"c":[null,2]})");
    EXPECT_EQ(JsonCodec::serialize(Value()), "null");
    EXPECT_EQ(JsonCodec::serialize(Value(true)), "true");
    EXPECT_EQ(JsonCodec::serialize(Value("a\"b")), R"("a\"b")");
}

TEST(JsonCodecSerialize, DoublesUseTheShortestExactForm)
{
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {736.0, "736"},
        {0.1, "0.1"},
        {1e300, "1e+300"},
        {-0.0, "0"},
        {static_cast<double>(static_cast<float>(100.33333333333333)), "100.33333587646484"},
        {static_cast<double>(320.0f), "320"},
        {1.0 / 3.0, "0.3333333333333333"},
        {5e-324, "5e-324"},
    };
    for (const auto& c : cases) {
        std::string text = JsonCodec::serialize(Value(c.value));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(JsonCodec::parse(text).toDouble(), c.value) << text;
    }
}

TEST(JsonCodecSerialize, NonFiniteNumbersBecomeNull)
{
    Value list = Value::array({std::nan(""), HUGE_VAL, -HUGE_VAL});
    EXPECT_EQ(JsonCodec::serialize(list), "[null,null,null]");
}

TEST(JsonCodecSerialize, OutputIsAlwaysValidJson)
{
    // Texts from sockets or files may hold broken UTF-8; what we write must still parse.
    Value d = Value::dict({{"bad\xff", "ok\xc3"}, {"ctl", std::string("a\0b", 3)}, {"fine", "中\xe4\xb8"}});
    std::string text = JsonCodec::serialize(d);
    Value back = JsonCodec::parse(text);
    ASSERT_TRUE(back.isDict()) << text;
    EXPECT_EQ(back.count(), 3u);
    EXPECT_EQ(back["ctl"].bytes(), std::string("a\0b", 3));
    EXPECT_EQ(back["fine"].toText().substr(0, 3), "中");
}

TEST(JsonCodecSerialize, DataTravelsAsBase64Text)
{
    EXPECT_EQ(JsonCodec::serialize(Value::data("foobar")), R"("Zm9vYmFy")");
}

// Replies within the 16 MB text ceiling that would grow a hundredfold once built are refused
// by their count of values: 15 MB of empty arrays side by side, and of 500-deep arrays side by
// side. A list of 100,000 records' worth of values still parses.
TEST(JsonCodecParse, ATextOfTooManyValuesFailsWithinItsMemory)
{
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    std::string flat = "[";
    while (flat.size() < 15'000'000) flat += "[],";
    flat += "[]]";
    std::string deep = "[";
    const std::string tower = std::string(500, '[') + std::string(500, ']') + ",";
    while (deep.size() < 15'700'000) deep += tower;
    deep += "[]]";
    std::string records = "[";
    for (int i = 0; i < 10'000; ++i) records += R"({"id":1,"a":"x","b":2,"c":[1,2,3],"d":{"e":null}},)";
    records += "{}]";
    const Case cases[] = {{"flat", flat, false}, {"deep", deep, false}, {"records", records, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = peakMemoryBytes();
        Value parsed = JsonCodec::parse(c.text);
        EXPECT_EQ(parsed.isArray(), c.parses);
        parsed = Value();
        if (kMemoryBoundsChecked) { EXPECT_LT(peakMemoryBytes() - before, 250L * 1024 * 1024); }
    }
}

// A long text holds about its own size once parsed, not the slack of the buffer it was read
// into (which grows by doubling), while short texts are left as they are.
TEST(JsonCodecParse, ALongTextKeepsLittleMoreThanItsSize)
{
    for (const size_t length : {size_t(3) << 20, (size_t(4) << 20) + 1, size_t(9'000'000)}) {
        SCOPED_TRACE(length);
        const Value parsed = JsonCodec::parse("[\"" + std::string(length, 'x') + "\",\"short\"]");
        ASSERT_EQ(parsed.at(0).bytes().size(), length);
        EXPECT_LE(parsed.at(0).bytes().capacity(), length + (size_t(64) << 10));
        EXPECT_EQ(parsed.at(1).toText(), "short");
    }
}
