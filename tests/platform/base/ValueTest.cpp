#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <random>

using platform::JsonCodec;
using platform::Value;

TEST(ValueSmoke, ParsesAndReads)
{
    Value v = JsonCodec::parse(R"({"a":"12abc","b":1.5})");
    EXPECT_EQ(v["a"].toInt(), 12);
    EXPECT_EQ(v["b"].description(), "1.5");
}

namespace {

// One row of expected results for the five reads of a single value. checkReads applies every field
// to it.
struct ReadCase {
    const char* name;
    Value value;
    long long asInt;
    double asDouble;
    bool asFlag;
    std::string text;          // toText(): the lenient read
    std::string description;   // description(): the "%@" form
};

void checkReads(const ReadCase& c)
{
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.value.toInt(), c.asInt);
    // An exact comparison for infinities, since EXPECT_DOUBLE_EQ compares by closeness in units.
    if (std::isinf(c.asDouble))
        EXPECT_EQ(c.value.toDouble(), c.asDouble);
    else
        EXPECT_DOUBLE_EQ(c.value.toDouble(), c.asDouble);
    EXPECT_EQ(c.value.toBool(), c.asFlag);
    EXPECT_EQ(c.value.toText(), c.text);
    EXPECT_EQ(c.value.description(), c.description);
}

constexpr double kInf = std::numeric_limits<double>::infinity();

}  // namespace

TEST(ValueReads, NumbersFlagsAbsentAndNull)
{
    // Numbers clamp instead of wrapping: 1e300, 2^63 and the largest uint64 give LLONG_MAX from
    // toInt, and -1e300 gives LLONG_MIN. Doubles truncate toward zero (-3.9 gives -3), and any
    // nonzero double is a true flag, even 0.25. Absent and JSON null describe themselves
    // differently.
    const ReadCase cases[] = {
        {"absent", Value(), 0, 0, false, "", "(null)"},
        {"JSON null", Value::null(), 0, 0, false, "", "<null>"},
        {"true", Value(true), 1, 1, true, "1", "1"},
        {"false", Value(false), 0, 0, false, "0", "0"},
        {"12", Value(12), 12, 12, true, "12", "12"},
        {"0", Value(0), 0, 0, false, "0", "0"},
        {"-7", Value(-7), -7, -7, true, "-7", "-7"},
        {"2^53+1", Value(9007199254740993LL), 9007199254740993LL, 9007199254740992.0, true, "9007199254740993",
         "9007199254740993"},
        {"int64 min", Value(LLONG_MIN), LLONG_MIN, -9223372036854775808.0, true, "-9223372036854775808",
         "-9223372036854775808"},
        {"uint64 max keeps its digits", Value(18446744073709551615ULL), LLONG_MAX, 18446744073709551615.0, true,
         "18446744073709551615", "18446744073709551615"},
        {"1.5", Value(1.5), 1, 1.5, true, "1.5", "1.5"},
        {"12.0", Value(12.0), 12, 12, true, "12", "12"},
        {"0.0", Value(0.0), 0, 0, false, "0", "0"},
        {"-0.0", Value(-0.0), 0, 0, false, "0", "0"},
        {"-3.9 truncates", Value(-3.9), -3, -3.9, true, "-3.9", "-3.9"},
        {"0.1", Value(0.1), 0, 0.1, true, "0.1", "0.1"},
        {"0.25 is a true flag", Value(0.25), 0, 0.25, true, "0.25", "0.25"},
        {"1e300", Value(1e300), LLONG_MAX, 1e300, true, "1e+300", "1e+300"},
        {"-1e300", Value(-1e300), LLONG_MIN, -1e300, true, "-1e+300", "-1e+300"},
        {"2^63 as double", Value(9223372036854775808.0), LLONG_MAX, 9223372036854775808.0, true,
         "9223372036854775808", "9223372036854775808"},
        {"NaN", Value(std::nan("")), 0, 0, true, "nan", "nan"},
    };
    for (const auto& c : cases) {
        // NaN cannot be compared with ==, so only its integer read of 0 and its true flag are
        // checked.
        if (c.value.kind() == Value::Kind::Double && std::isnan(c.value.toDouble())) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.value.toInt(), 0);
            EXPECT_TRUE(c.value.toBool());
            continue;
        }
        checkReads(c);
    }
}

TEST(ValueReads, TextsReadAsNumbersAndFlags)
{
    auto text = [](const char* s) {
        return ReadCase{s, Value(s), 0, 0, false, s, s};
    };
    auto with = [](ReadCase c, long long i, double d, bool b) {
        c.asInt = i;
        c.asDouble = d;
        c.asFlag = b;
        return c;
    };
    // Text is read after skipping leading whitespace, up to the first character that is not part
    // of a number. "1e3" gives 1 as an integer but 1000 as a double, and "0x1A" stops at the x. A
    // text's flag is true when its integer read is nonzero or it starts with Y or T in either
    // case, so "0.5" reads as false even though its double is 0.5.
    const ReadCase cases[] = {
        with(text(""), 0, 0, false),
        with(text("12abc"), 12, 12, true),
        with(text("abc"), 0, 0, false),
        with(text(" 3.5"), 3, 3.5, true),
        with(text("3.9"), 3, 3.9, true),
        with(text("\t\n 42 "), 42, 42, true),
        with(text("-12"), -12, -12, true),
        with(text("+7"), 7, 7, true),
        with(text("- 7"), 0, 0, false),
        with(text("0"), 0, 0, false),
        with(text("007"), 7, 7, true),
        with(text("-0"), 0, 0, false),
        with(text("+0009"), 9, 9, true),
        with(text("0.5"), 0, 0.5, false),
        with(text(".5"), 0, 0.5, false),
        with(text("-.5"), 0, -0.5, false),
        with(text("1e3"), 1, 1000, true),
        with(text("2.5e-1x"), 2, 0.25, true),
        with(text("1e"), 1, 1, true),
        with(text("1e400"), 1, kInf, true),
        with(text("-1e400"), -1, -kInf, true),
        with(text("0x1A"), 0, 0, false),
        with(text("9223372036854775808"), LLONG_MAX, 9223372036854775808.0, true),
        with(text("-9223372036854775809"), LLONG_MIN, -9223372036854775809.0, true),
        with(text("99999999999999999999999"), LLONG_MAX, 1e23, true),
        with(text("Y"), 0, 0, true),
        with(text("yes"), 0, 0, true),
        with(text("T"), 0, 0, true),
        with(text("true"), 0, 0, true),
        with(text("  t"), 0, 0, true),
        with(text("N"), 0, 0, false),
        with(text("no"), 0, 0, false),
        with(text("false"), 0, 0, false),
        with(text("F"), 0, 0, false),
        with(text("ok"), 0, 0, false),
        with(text("是"), 0, 0, false),
        with(text("12个"), 12, 12, true),
    };
    for (const auto& c : cases) checkReads(c);
}

TEST(ValueReads, CollectionsAndDataReadAsZeroAndDescribeThemselves)
{
    Value row = Value::dict({{"id", 7}, {"name", "张三"}});
    // A dictionary or array reads as 0 and false, and its text and description are compact JSON
    // with keys in insertion order.
    checkReads({"dict", row, 0, 0, false, R"({"id":7,"name":"张三"})", R"({"id":7,"name":"张三"})"});
    Value list = Value::array({1, "a", Value::null()});
    checkReads({"array", list, 0, 0, false, R"([1,"a",null])", R"([1,"a",null])"});
    Value bytes = Value::data("\x01\x02");
    EXPECT_EQ(bytes.bytes(), "\x01\x02");
    EXPECT_EQ(bytes.toInt(), 0);
    EXPECT_FALSE(bytes.toBool());
}

TEST(ValueReads, Int32ReadClampsInsteadOfWrapping)
{
    EXPECT_EQ(Value(42).toInt32(), 42);
    // Results that do not fit in 32 bits, whether from text, a 64-bit integer or a double, clamp
    // to INT_MAX or INT_MIN.
    EXPECT_EQ(Value("3000000000").toInt32(), INT_MAX);
    EXPECT_EQ(Value(4294967297LL).toInt32(), INT_MAX);
    EXPECT_EQ(Value(-4294967297LL).toInt32(), INT_MIN);
    EXPECT_EQ(Value(1e300).toInt32(), INT_MAX);
}

TEST(ValueReads, MissingKeysAndIndexesReadAsAbsent)
{
    Value row = Value::dict({{"id", 7}});
    EXPECT_TRUE(row["missing"].isAbsent());
    // Indexing an absent value gives absent again, so a chain of lookups never fails. A dictionary
    // indexed by number or an array indexed by name also gives absent.
    EXPECT_TRUE(row["missing"]["deeper"][3].isAbsent());
    EXPECT_EQ(row["missing"].description(), "(null)");
    EXPECT_TRUE(row[0].isAbsent());

    Value list = Value::array({1, 2});
    EXPECT_EQ(list[1].toInt(), 2);
    EXPECT_TRUE(list[2].isAbsent());
    EXPECT_TRUE(list[-1].isAbsent());
    EXPECT_TRUE(list["id"].isAbsent());

    Value number(5);
    EXPECT_TRUE(number["id"].isAbsent());
    number.set("id", 1);   // writes to a non-dictionary do nothing
    EXPECT_FALSE(number.has("id"));
    EXPECT_EQ(number.toInt(), 5);
}

TEST(ValueReads, NothingMeansAbsentOrNull)
{
    EXPECT_TRUE(Value().isNothing());
    EXPECT_TRUE(Value::null().isNothing());
    EXPECT_FALSE(Value(0).isNothing());
    EXPECT_FALSE(Value("").isNothing());
    EXPECT_FALSE(Value(false).isNothing());
}

// ---- Shared records ----

namespace {
void bumpCommentCount(Value row)   // a screen that was handed the row
{
    // The row is taken by value, yet the change shows up in the caller's list, because a
    // dictionary Value refers to one shared record.
    row.set("commentNum", std::to_string(row["commentNum"].toInt() + 1));
}
}  // namespace

TEST(ValueSharing, DictionaryHandedElsewhereIsTheSameRecord)
{
    Value list = JsonCodec::parse(R"({"result":[{"id":1,"commentNum":4},{"id":2}]})")["result"];
    Value row = list[0];
    bumpCommentCount(row);
    EXPECT_EQ(list[0]["commentNum"].toText(), "5");
    EXPECT_TRUE(list[0].sameObject(row));

    Value alias = row;
    alias.set("height", 88.5);
    EXPECT_EQ(row["height"].toDouble(), 88.5);
    // Removing through one alias removes the key from the record seen by every other handle.
    alias.remove("id");
    EXPECT_FALSE(list[0].has("id"));
}

TEST(ValueSharing, ArraysAreSharedToo)
{
    Value rows = Value::array();
    // The array is shared by the dictionary that holds it, so appends through either handle show
    // up in both.
    Value holder = Value::dict({{"rows", rows}});
    rows.append(Value::dict({{"id", 1}}));
    EXPECT_EQ(holder["rows"].count(), 1u);
    holder["rows"].append(2);
    EXPECT_EQ(rows.count(), 2u);
}

TEST(ValueSharing, PlainValuesAreCopies)
{
    Value a("text");
    Value b = a;
    // Assigning to a copied string replaces only that variable; the original keeps its text.
    b = Value("other");
    EXPECT_EQ(a.toText(), "text");
}

TEST(ValueSharing, ShallowCopyIsANewRecordSharingItsEntries)
{
    Value inner = Value::dict({{"name", "x"}});
    Value row = Value::dict({{"id", 1}, {"inner", inner}, {"list", Value::array({1})}});
    // shallowCopy makes a new outer record, so changes to its own keys stay in the copy, while
    // nested dictionaries and arrays remain the same objects.
    Value copy = row.shallowCopy();

    EXPECT_FALSE(copy.sameObject(row));
    EXPECT_EQ(copy, row);
    copy.set("id", 2);
    copy.set("extra", true);
    EXPECT_EQ(row["id"].toInt(), 1);
    EXPECT_FALSE(row.has("extra"));
    // Entries themselves are shared, as in a copy of the platform's collections.
    copy["inner"].set("name", "y");
    EXPECT_EQ(row["inner"]["name"].toText(), "y");
    EXPECT_TRUE(copy["list"].sameObject(row["list"]));

    Value list = Value::array({inner});
    Value listCopy = list.shallowCopy();
    listCopy.append(3);
    EXPECT_EQ(list.count(), 1u);
    EXPECT_TRUE(listCopy[0].sameObject(inner));
}

TEST(ValueSharing, DeepCopySharesNothing)
{
    Value row = JsonCodec::parse(R"({"a":{"b":[1,{"c":2}]}})");
    // deepCopy copies every level, so a change three levels down leaves the original at c:2.
    Value copy = row.deepCopy();
    EXPECT_EQ(copy, row);
    copy["a"]["b"][1].set("c", 3);
    EXPECT_EQ(row["a"]["b"][1]["c"].toInt(), 2);
    EXPECT_FALSE(copy["a"].sameObject(row["a"]));
}

TEST(ValueEquality, DeepAndOrderIndependentForDictionaries)
{
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // Dictionaries compare deeply regardless of key order, and 1 equals 1.0 while "1" does not
    // equal 1. An extra null entry makes them unequal, array order matters, and large integers
    // compare exactly: 2^53+1 differs from 2^53 even when the latter is written as a double.
    const Case cases[] = {
        {R"({"a":1,"b":[1,2,{"c":"x"}]})", R"({"b":[1,2,{"c":"x"}],"a":1})", true},
        {R"({"a":1})", R"({"a":1.0})", true},
        {R"({"a":1})", R"({"a":"1"})", false},
        {R"({"a":1})", R"({"a":1,"b":null})", false},
        {R"({"a":null})", R"({"a":null})", true},
        {R"([1,2])", R"([2,1])", false},
        {R"([1,[2,[3]]])", R"([1,[2,[3]]])", true},
        {R"([1,[2,[3]]])", R"([1,[2,[4]]])", false},
        {R"({"a":{"b":true}})", R"({"a":{"b":false}})", false},
        {R"("中文")", R"("中文")", true},
        {R"(9007199254740993)", R"(9007199254740992)", false},
        {R"(9007199254740993)", R"(9007199254740992.0)", false},
        {R"(18446744073709551615)", R"(18446744073709551614)", false},
        {R"(18446744073709551615)", R"(18446744073709551615)", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        Value a = JsonCodec::parse(c.a);
        Value b = JsonCodec::parse(c.b);
        ASSERT_FALSE(a.isAbsent());
        ASSERT_FALSE(b.isAbsent());
        EXPECT_EQ(a == b, c.equal);
        EXPECT_EQ(b == a, c.equal);
    }
    EXPECT_EQ(Value(), Value());
    // Absent, JSON null and byte data are all distinct from each other and from text with the same
    // bytes.
    EXPECT_NE(Value(), Value::null());
    EXPECT_NE(Value("a"), Value::data("a"));
}

TEST(ValueEquality, SameObjectTellsSharingFromEquality)
{
    Value a = Value::dict({{"k", 1}});
    Value b = Value::dict({{"k", 1}});
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a.sameObject(b));
    EXPECT_TRUE(a.sameObject(a));
    // For plain values sameObject is true whenever the values match, as shown by two separately
    // built 3s.
    EXPECT_TRUE(Value(3).sameObject(Value(3)));
}

// ---- Insertion order ----

TEST(ValueDictionary, KeepsInsertionOrder)
{
    Value d = Value::dict();
    d.set("zeta", 1);
    d.set("alpha", 2);
    d.set("mid", 3);
    // Rewriting a key keeps its place, and a key removed and set again moves to the end, so the
    // order becomes alpha, mid, zeta.
    d.set("alpha", 20);   // rewriting keeps the key's place
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"zeta", "alpha", "mid"}));
    d.remove("zeta");
    d.set("zeta", 4);   // removed and added again: last
    EXPECT_EQ(JsonCodec::serialize(d), R"({"alpha":20,"mid":3,"zeta":4})");
}

TEST(ValueDictionary, SettingAbsentRemovesTheKey)
{
    Value d = Value::dict({{"a", 1}, {"b", 2}});
    // Setting a key to an absent value, here read from a missing key, removes the key. JSON null,
    // by contrast, is stored.
    d.set("a", d["missing"]);
    EXPECT_FALSE(d.has("a"));
    EXPECT_EQ(d.count(), 1u);
    d.set("n", Value::null());   // JSON null is a value
    EXPECT_TRUE(d.has("n"));
    EXPECT_EQ(JsonCodec::serialize(d), R"({"b":2,"n":null})");
}

// Dictionaries switch to an index once they grow; drive both forms against a plain model.
TEST(ValueDictionary, MatchesAnOrderedModelOverRandomOperations)
{
    // The fixed seed repeats the same 5000 steps on every run. Drawing from 60 keys makes repeated
    // sets, removes and lookups common, and half the steps set, a quarter remove and a quarter
    // check.
    std::mt19937 random(12345);
    Value d = Value::dict();
    std::vector<std::pair<std::string, int>> model;
    auto modelFind = [&](const std::string& key) {
        return std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key; });
    };
    for (int step = 0; step < 5000; ++step) {
        std::string key = "k" + std::to_string(random() % 60);
        switch (random() % 4) {
        case 0:
        case 1: {
            int value = static_cast<int>(random() % 1000);
            d.set(key, value);
            auto it = modelFind(key);
            if (it != model.end()) it->second = value;
            else model.emplace_back(key, value);
            break;
        }
        case 2: {
            d.remove(key);
            auto it = modelFind(key);
            if (it != model.end()) model.erase(it);
            break;
        }
        default: {
            auto it = modelFind(key);
            ASSERT_EQ(d.has(key), it != model.end()) << key << " at step " << step;
            if (it != model.end()) {
                ASSERT_EQ(d[key].toInt(), it->second) << key << " at step " << step;
            }
        }
        }
        ASSERT_EQ(d.count(), model.size());
    }
    std::vector<std::string> expectedKeys;
    for (const auto& e : model) expectedKeys.push_back(e.first);
    // The final key order must match the model, and a shallow copy of the final dictionary must
    // read every model value.
    EXPECT_EQ(d.keys(), expectedKeys);
    Value copy = d.shallowCopy();
    for (const auto& e : model) EXPECT_EQ(copy[e.first].toInt(), e.second);
}

TEST(ValueDictionary, LargeDictionaryFromJsonFindsEveryKey)
{
    std::string text = "{";
    // This builds 200 keys, "0" to "199", each mapped to twice its number.
    for (int i = 0; i < 200; ++i) text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i * 2);
    text += ",\"7\":-1}";   // a repeated key: the last one wins, in the first one's place
    Value d = JsonCodec::parse(text);
    // The repeated "7" leaves the count at 200, keeps the key at position 7 and gives it -1.
    ASSERT_EQ(d.count(), 200u);
    for (int i = 0; i < 200; ++i) EXPECT_EQ(d[std::to_string(i)].toInt(), i == 7 ? -1 : i * 2) << i;
    EXPECT_EQ(d.keys()[7], "7");
    d.remove("100");
    EXPECT_FALSE(d.has("100"));
    EXPECT_EQ(d["101"].toInt(), 202);
}

// ---- Arrays ----

TEST(ValueArray, InsertRemoveAndBounds)
{
    // Tracing the calls: [1,2,3] becomes ["first",1,2,3], then ["first",1,2,3,"last"], then
    // removing index 2 drops the 2. removeAt(99) changes nothing.
    Value a = Value::array({1, 2, 3});
    a.insert(0, "first");
    a.insert(99, "last");   // past the end appends
    a.removeAt(2);
    a.removeAt(99);         // out of range does nothing
    EXPECT_EQ(JsonCodec::serialize(a), R"(["first",1,3,"last"])");
    a.removeAll();
    // removeAll leaves an empty array, not an absent or null value.
    EXPECT_TRUE(a.empty());
    EXPECT_TRUE(a.isArray());
}
