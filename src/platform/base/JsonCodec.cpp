#include "platform/base/JsonCodec.h"

#include "platform/base/Base64.h"
#include "platform/base/Value.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>

namespace platform {

namespace {

// Deeper text is refused: releasing, comparing and writing values recurse, and a hostile
// reply must not exhaust the stack. Real replies nest a handful of levels.
constexpr size_t kMaxDepth = 512;

// More values than this are refused too: each takes tens to hundreds of bytes once built, so a
// reply within its byte ceiling made of empty arrays would take gigabytes. Real replies hold a
// few thousand values.
constexpr size_t kMaxValues = 500'000;

// Builds Values straight from the parser's events, without an intermediate document.
class ValueBuilder : public nlohmann::json_sax<nlohmann::json> {
public:
    static constexpr size_t kMostSlack = size_t(64) << 10;

    Value result;

    bool null() override { return add(Value::null()); }
    bool boolean(bool b) override { return add(Value(b)); }
    bool number_integer(number_integer_t n) override { return add(Value(static_cast<long long>(n))); }
    bool number_unsigned(number_unsigned_t n) override { return add(Value(static_cast<unsigned long long>(n))); }
    bool number_float(number_float_t d, const string_t&) override { return add(Value(static_cast<double>(d))); }
    bool string(string_t& s) override
    {
        // The lexer's buffer grows by doubling: a long text would keep up to as much again
        // unused for as long as the value lives.
        if (s.capacity() - s.size() > kMostSlack) s.shrink_to_fit();
        return add(Value(std::move(s)));
    }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open(Value::dict()); }
    bool key(string_t& k) override
    {
        pendingKey_ = std::move(k);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Value::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        failed = true;
        return false;
    }

    bool failed = false;

private:
    std::vector<Value> stack_;
    std::string pendingKey_;
    size_t values_ = 0;

    bool add(Value v)
    {
        if (++values_ > kMaxValues) {
            failed = true;
            return false;
        }
        if (stack_.empty()) {
            result = std::move(v);
            return true;
        }
        const Value& top = stack_.back();
        if (top.isArray()) {
            top.mutableElements().push_back(std::move(v));
        } else {
            // JSON allows repeated keys; the last one wins, as in the platform's parser.
            top.set(std::move(pendingKey_), std::move(v));
        }
        return true;
    }

    bool open(Value container)
    {
        if (stack_.size() >= kMaxDepth) {
            failed = true;
            return false;
        }
        if (!add(container)) return false;
        stack_.push_back(std::move(container));
        return true;
    }

    bool close()
    {
        stack_.pop_back();
        return true;
    }
};

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
size_t utf8SequenceLength(std::string_view s, size_t i)
{
    auto byte = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    auto cont = [&](size_t k, unsigned lo = 0x80, unsigned hi = 0xBF) {
        unsigned b = byte(k);
        return b >= lo && b <= hi;
    };
    unsigned c = byte(i);
    if (c >= 0xC2 && c <= 0xDF) return cont(i + 1) ? 2 : 0;
    if (c == 0xE0) return cont(i + 1, 0xA0) && cont(i + 2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(i + 1) && cont(i + 2) ? 3 : 0;
    if (c == 0xED) return cont(i + 1, 0x80, 0x9F) && cont(i + 2) ? 3 : 0;
    if (c == 0xF0) return cont(i + 1, 0x90) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(i + 1) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    if (c == 0xF4) return cont(i + 1, 0x80, 0x8F) && cont(i + 2) && cont(i + 3) ? 4 : 0;
    return 0;
}

// Writes values as compact JSON, stopping once `most` bytes are written (the text may then end
// a few bytes past it, and is cut back by the caller). Values under keys `hidden` names are
// written as the text `replacement`.
class BoundedJsonWriter {
public:
    BoundedJsonWriter(size_t most, const JsonCodec::KeyFilter* hidden, std::string_view replacement)
        : most_(most), hidden_(hidden), replacement_(replacement)
    {
    }

    std::string out;

    bool full() const { return out.size() >= most_; }
    // Whether something was left out.
    bool stopped() const { return stopped_; }

    void write(const Value& v)
    {
        switch (v.kind()) {
        case Value::Kind::Absent:
        case Value::Kind::Null: out += "null"; break;
        case Value::Kind::Bool: out += v.toBool() ? "true" : "false"; break;
        case Value::Kind::Int: out += v.description(); break;
        case Value::Kind::Double: {
            double d = v.toDouble();
            out += std::isfinite(d) ? formatNumber(d) : "null";
            break;
        }
        case Value::Kind::Text: appendEscaped(v.bytes()); break;
        case Value::Kind::Data: {
            // Base64 takes three bytes to four characters: encode no more than can show.
            const std::string& bytes = v.bytes();
            const size_t room = most_ - std::min(most_, out.size());
            const size_t taken = std::min(bytes.size(), (room / 4 + 1) * 3);
            appendEscaped(base64Encode(taken == bytes.size() ? bytes : bytes.substr(0, taken), false));
            break;
        }
        case Value::Kind::Array: {
            out.push_back('[');
            bool first = true;
            for (const Value& item : v.elements()) {
                if (full()) return stop();
                if (!first) out.push_back(',');
                first = false;
                write(item);
            }
            out.push_back(']');
            break;
        }
        case Value::Kind::Dict: {
            out.push_back('{');
            bool first = true;
            for (const auto& [key, item] : v.items()) {
                if (item.isAbsent()) continue;
                if (full()) return stop();
                if (!first) out.push_back(',');
                first = false;
                appendEscaped(key);
                out.push_back(':');
                if (hidden_ && (*hidden_)(key))
                    appendEscaped(replacement_);
                else
                    write(item);
            }
            out.push_back('}');
            break;
        }
        }
    }

private:
    void stop() { stopped_ = true; }

    void appendEscaped(std::string_view s)
    {
        out.push_back('"');
        for (size_t i = 0; i < s.size(); ++i) {
            if (full()) return stop();
            unsigned char c = static_cast<unsigned char>(s[i]);
            if (c >= 0x80) {
                // Texts from sockets and files may hold broken UTF-8; what we write stays JSON.
                size_t n = utf8SequenceLength(s, i);
                if (n == 0) {
                    out += "\xEF\xBF\xBD";   // U+FFFD, the replacement character
                } else {
                    out.append(s, i, n);
                    i += n - 1;
                }
                continue;
            }
            switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            default:
                if (c < 0x20) {
                    char buffer[8];
                    std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
                    out += buffer;
                } else {
                    out.push_back(static_cast<char>(c));
                }
            }
        }
        out.push_back('"');
    }

    size_t most_;
    const JsonCodec::KeyFilter* hidden_;
    std::string_view replacement_;
    bool stopped_ = false;
};

}  // namespace

Value JsonCodec::parse(std::string_view text)
{
    // The parser takes a NUL byte for the end of the input, which would let anything follow.
    if (std::memchr(text.data(), 0, text.size())) return Value();
    ValueBuilder builder;
    try {
        bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                            nlohmann::json::input_format_t::json, true);
        if (!ok || builder.failed) return Value();
    } catch (...) {
        return Value();
    }
    return builder.result;
}

std::string JsonCodec::serialize(const Value& value)
{
    BoundedJsonWriter writer(std::numeric_limits<size_t>::max(), nullptr, {});
    writer.write(value);
    return std::move(writer.out);
}

JsonCodec::Head JsonCodec::serializeHead(const Value& value, size_t mostBytes, const KeyFilter& hidden,
                                         std::string_view replacement)
{
    BoundedJsonWriter writer(mostBytes, hidden ? &hidden : nullptr, replacement);
    writer.write(value);
    Head head;
    head.text = std::move(writer.out);
    head.whole = !writer.stopped() && head.text.size() <= mostBytes;
    if (head.text.size() > mostBytes) {
        // Cut back to the start of a character.
        size_t end = mostBytes;
        while (end > 0 && (static_cast<unsigned char>(head.text[end]) & 0xC0) == 0x80) --end;
        head.text.resize(end);
    }
    return head;
}

}  // namespace platform
