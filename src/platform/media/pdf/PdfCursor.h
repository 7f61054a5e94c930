#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

// A read position in the text of a PDF object or content stream, with the few readings our own
// reading of a file needs (the page tree, a page's drawing). Arrays and dictionaries inside one
// another are read to kMaxNesting levels: a few hundred kilobytes of "[" would otherwise take
// as many stack frames; deeper is no readable document, and reading it throws TooDeep.
class PdfCursor {
public:
    static constexpr int kMaxNesting = 256;
    struct TooDeep {};

    explicit PdfCursor(std::string_view text, size_t at = 0) : text_(text), at_(at) {}

    static bool isSpace(char c);
    static bool isDelimiter(char c);
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool take(std::string_view token);
    std::optional<long long> integer();
    // "num gen R": the object number.
    std::optional<long long> reference();
    std::string_view name();
    // Moves past the value here; false when there is none to read.
    bool skipValue();
    // In the dictionary here, the position of the key's value.
    bool findKey(std::string_view key);
    void skipSpace();

    size_t at() const { return at_; }

private:
    std::string_view text_;
    size_t at_;

    bool skipValue(int depth);
    bool skipString();
};

}  // namespace platform
