/*
 * Builds the replies the simulator gives one request path for each sweep fault, starting from that
 * path's own sample reply in the simulator's data folder. sampleReply finds and reads the sample
 * and puts the base address into it; the constructor keeps that text, and script turns a fault
 * into a simulator script. Faults without a script of their own are answered as JSON carrying
 * body(fault). body either cuts the sample, builds a bare status reply, or parses the sample and
 * rewrites it: TextStretcher swaps its texts for one long text within a byte budget, and otherKind
 * gives each field a value of another kind.
 */
#include "sweep/FaultyReplies.h"

#include "SchoolSim.h"
#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"
#include "platform/net/TransferLimits.h"

#include <filesystem>
#include <fstream>
#include <sstream>

using platform::JsonCodec;
using platform::Value;
using schoolsim::SimReply;
using schoolsim::SimScript;

namespace {

// One page serves both the 500 reply and the HTML reply with the default status, so those two
// faults differ only in their status.
constexpr const char* kErrorPage =
    "<!DOCTYPE html><html><head><title>Error</title></head><body><h1>Internal Server Error</h1></body></html>";

// Reads the file as raw bytes, with no newline translation, so the sample is served exactly as
// stored.
std::string readReplyFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Tries "P.json", then "P.html"; otherwise it scans P's folder for names starting with "P." and
// keeps the smallest path. For example, "a/b" with b.2.json and b.1.json yields b.1.json. When
// nothing matches it returns an empty path.
std::filesystem::path sampleFileOf(const std::string& path)
{
    const std::filesystem::path data = schoolsim::defaultDataDir();
    for (const char* ending : {".json", ".html"})
        if (std::filesystem::exists(data / (path + ending))) return data / (path + ending);
    std::filesystem::path folder = (data / path).parent_path();
    std::string stem = std::filesystem::path(path).filename().string() + ".";
    std::filesystem::path first;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        if (name.starts_with(stem) && (first.empty() || entry.path() < first)) first = entry.path();
    }
    return first;
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A text of that many characters, words of Han characters and Latin letters with spaces, so
// that line breaking has places to break as well as long runs.
const std::string& longText()
{
    // Built once, on first use. Whole 11-character words are added while they fit, then 'x' pads
    // to exactly kLongTextLength. 1000000 = 90909 × 11 + 1, so that is 90909 words and one 'x'.
    static const std::string text = [] {
        const std::string word = "长文本abcdefg ";   // 11 characters
        std::string made;
        size_t characters = 0;
        while (characters + 11 <= FaultyReplies::kLongTextLength) {
            made += word;
            characters += 11;
        }
        made.append(FaultyReplies::kLongTextLength - characters, 'x');
        return made;
    }();
    return text;
}

// The texts made long, in reply order, as many as keep the reply a megabyte under the ceiling
// of JSON replies (past it the reply would be a failed transfer, not long texts to show).
class TextStretcher {
public:
    explicit TextStretcher(size_t sampleBytes)
    {
        // The budget is the JSON ceiling less one megabyte, less the sample's own size. A sample
        // that already fills the room leaves a budget of zero rather than wrapping the unsigned
        // subtraction.
        const size_t room = platform::TransferLimits::kJsonReplyBytes - platform::TransferLimits::kMegabyte;
        left_ = sampleBytes < room ? room - sampleBytes : 0;
    }

    // Walks dictionaries and arrays depth first, in their own order. Each text is replaced while
    // the budget lasts, and nested containers are descended into. "STATUS" is skipped so the reply
    // still carries its status.
    void stretch(const Value& value)
    {
        if (value.isDict()) {
            for (const auto& [key, item] : value.items()) {
                if (key == "STATUS") continue;
                if (item.isText()) {
                    if (take()) value.set(key, Value(longText()));
                } else {
                    stretch(item);
                }
            }
        } else if (value.isArray()) {
            for (Value& item : value.mutableElements()) {
                if (item.isText()) {
                    if (take()) item = Value(longText());
                } else {
                    stretch(item);
                }
            }
        }
    }

private:
    bool take()
    {
        // The cost of each long text is its serialized size, quotes and escapes included, computed
        // once. Because the cost never changes and the budget only falls, after the first refusal
        // every later text is refused too. The texts made long are therefore a leading run in walk
        // order.
        static const size_t textBytes = JsonCodec::serialize(Value(longText())).size();
        if (left_ < textBytes) return false;
        left_ -= textBytes;
        return true;
    }

    size_t left_ = 0;
};

// Another kind for every kind: numbers become arrays, texts dictionaries, arrays numbers,
// dictionaries texts, flags texts, null a number.
Value otherKind(const Value& value)
{
    // Every branch returns a kind different from its input. Null, and anything not matched above,
    // becomes the number 7.
    if (value.isBool()) return Value("yes");
    if (value.isNumber()) return Value::array({Value(1), Value(2)});
    if (value.isText()) return Value::dict({{"text", value}});
    if (value.isArray()) return Value(3);
    if (value.isDict()) return Value("a dictionary");
    return Value(7);
}

void mistypeFields(const Value& record)
{
    // Only dictionary records are changed. Other elements, such as texts in a result array, pass
    // through as they are.
    if (!record.isDict()) return;
    for (const std::string& key : record.keys()) record.set(key, otherKind(record[key]));
}

}  // namespace

std::string FaultyReplies::sampleReply(const std::string& path, const std::string& sampleFile,
                                       const std::string& baseUrl)
{
    // A given sampleFile is joined to the data folder without checking that it exists. Without
    // one, the search above is used. A missing sample yields empty text, and the placeholder
    // replacement then does nothing.
    std::filesystem::path file = sampleFile.empty() ? sampleFileOf(path)
                                                    : std::filesystem::path(schoolsim::defaultDataDir()) / sampleFile;
    std::string text = file.empty() ? std::string() : readReplyFile(file);
    replaceAll(text, "${SIM_BASE}", baseUrl);
    return text;
}

FaultyReplies::FaultyReplies(std::string sample) : sample_(std::move(sample)) {}

SimScript FaultyReplies::script(SweepFault fault) const
{
    // Faults that never answer, or answer in a special shape, get scripts of their own.
    // EndlessBody opens a JSON object with a text under "result" and then keeps streaming 'x', so
    // the body never closes.
    switch (fault) {
    case SweepFault::Dropped: return SimScript::drop();
    case SweepFault::Stalled: return SimScript::stalled();
    case SweepFault::Status500Html: return SimScript::replyWith(SimReply::text(kErrorPage, "text/html;charset=UTF-8", 500));
    case SweepFault::Html200: return SimScript::replyWith(SimReply::text(kErrorPage));
    case SweepFault::EndlessBody: return SimScript::endless(SimReply::json("{\"STATUS\":0,\"result\":\""), 'x');
    default: return SimScript::replyWith(SimReply::json(body(fault)));
    }
}

std::string FaultyReplies::body(SweepFault fault) const
{
    // The first cases only mirror what script sends for those faults. TruncatedJson keeps the
    // first half of the sample: a 100-byte sample gives its first 50 bytes, breaking the JSON
    // partway through. The final return covers values the switch does not list.
    switch (fault) {
    case SweepFault::Dropped:
    case SweepFault::Stalled:
    case SweepFault::EndlessBody: return {};
    case SweepFault::Status500Html:
    case SweepFault::Html200: return kErrorPage;
    case SweepFault::EmptyBody: return {};
    case SweepFault::TruncatedJson: return sample_.substr(0, sample_.size() / 2);
    case SweepFault::Status2: return statusReply(2, kNoDataMessage);
    case SweepFault::Status1: return statusReply(1, kErrorMessage);
    case SweepFault::Status110: return statusReply(110, kErrorMessage);
    case SweepFault::LongTexts: return longTexts();
    case SweepFault::WrongTypes: return wrongTypes();
    }
    return {};
}

std::string FaultyReplies::statusReply(int status, const char* message) const
{
    // A reply with no "result", only the status, an empty error code and the message. For example,
    // Status2 gives STATUS 2 with kNoDataMessage.
    return JsonCodec::serialize(Value::dict({{"STATUS", status}, {"ERRCODE", ""}, {"ERRMSG", message}}));
}

std::string FaultyReplies::longTexts() const
{
    Value reply = JsonCodec::parse(sample_);
    // A sample that does not parse to a dictionary, such as an HTML page, is replaced whole by the
    // long text.
    if (!reply.isDict()) return longText();   // a page: one long page
    TextStretcher(sample_.size()).stretch(reply);
    return JsonCodec::serialize(reply);
}

std::string FaultyReplies::wrongTypes() const
{
    Value reply = JsonCodec::parse(sample_);
    // A sample that is not a dictionary is served unchanged. Only "result" is rewritten: each
    // dictionary record in an array, the fields of a dictionary, or else the value itself.
    // Top-level fields such as STATUS keep their types.
    if (!reply.isDict()) return sample_;
    const Value& result = reply["result"];
    if (result.isArray()) {
        for (const Value& record : result.elements()) mistypeFields(record);
    } else if (result.isDict()) {
        mistypeFields(result);
    } else {
        reply.set("result", otherKind(result));
    }
    return JsonCodec::serialize(reply);
}
