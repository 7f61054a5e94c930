/*
 * Reads PDF tokens forward from a position in a string_view it does not own. Each reader first
 * skips whitespace and comments, then either consumes its token by moving at_ or reports failure.
 * skipValue() recurses through arrays and dictionaries, counting the depth. findKey() uses it to
 * step through one dictionary key by key.
 */
#include "platform/media/pdf/PdfCursor.h"

#include <cstring>

namespace platform {

bool PdfCursor::isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// NUL is excluded because strchr would otherwise find the string's terminator.
bool PdfCursor::isDelimiter(char c) { return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr; }

bool PdfCursor::take(std::string_view token)
{
    skipSpace();
    // substr stops at the end, so a token longer than what is left simply fails to match.
    if (text_.substr(at_, token.size()) != token) return false;
    at_ += token.size();
    return true;
}

std::optional<long long> PdfCursor::integer()
{
    skipSpace();
    // At most 12 digits are read, which fits long long. A 13th digit then sits where a space or
    // delimiter must be, so longer numbers are refused, as is "12a". No sign is read.
    size_t end = at_;
    while (end < text_.size() && isDigit(text_[end]) && end - at_ < 12) ++end;
    if (end == at_ || (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end]))) return std::nullopt;
    long long value = 0;
    for (size_t i = at_; i < end; ++i) value = value * 10 + (text_[i] - '0');
    at_ = end;
    return value;
}

std::optional<long long> PdfCursor::reference()
{
    const size_t start = at_;
    auto number = integer();
    // "12 0 R" gives 12. Anything else, such as "12 0 obj", puts the cursor back so the text can
    // be read as another value.
    if (number && integer() && take("R")) return number;
    at_ = start;
    return std::nullopt;
}

std::string_view PdfCursor::name()
{
    skipSpace();
    // With no "/" here, the result is an empty view and the cursor stays just past the whitespace.
    if (at_ >= text_.size() || text_[at_] != '/') return {};
    size_t end = at_ + 1;
    while (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end])) ++end;
    std::string_view found = text_.substr(at_ + 1, end - at_ - 1);
    at_ = end;
    return found;
}

bool PdfCursor::skipValue() { return skipValue(0); }

bool PdfCursor::skipValue(int depth)
{
    skipSpace();
    if (at_ >= text_.size()) return false;
    const char c = text_[at_];
    // Tested before the '<' of a hex string, so "<<" opens a dictionary.
    const bool dictionary = text_.substr(at_, 2) == "<<";
    if (dictionary || c == '[') {
        if (depth >= kMaxNesting) throw TooDeep();
        at_ += dictionary ? 2 : 1;
        const std::string_view end = dictionary ? ">>" : "]";
        while (!take(end))
            if (!skipValue(depth + 1)) return false;
        return true;
    }
    if (c == '(') return skipString();
    if (c == '<') {
        const size_t end = text_.find('>', at_);
        at_ = end == std::string_view::npos ? text_.size() : end + 1;
        return end != std::string_view::npos;
    }
    if (c == '/') {
        name();
        return true;
    }
    // A reference is tried before a bare token so that "5 0 R" counts as one value.
    if (reference()) return true;
    size_t end = at_;
    while (end < text_.size() && !isSpace(text_[end]) && !isDelimiter(text_[end])) ++end;
    // A stray closing character, such as ')' or '>', is no value.
    if (end == at_) return false;
    at_ = end;
    return true;
}

bool PdfCursor::findKey(std::string_view key)
{
    if (!take("<<")) return false;
    for (;;) {
        if (take(">>")) return false;
        std::string_view found = name();
        if (found.empty()) return false;
        if (found == key) return true;
        // Keys and values alternate; each value lies inside this dictionary, one level deep.
        if (!skipValue(1)) return false;
    }
}

void PdfCursor::skipSpace()
{
    // A '%' comment runs to the end of the line; the line break is then skipped as space.
    while (at_ < text_.size()) {
        if (isSpace(text_[at_])) {
            ++at_;
        } else if (text_[at_] == '%') {
            while (at_ < text_.size() && text_[at_] != '\n' && text_[at_] != '\r') ++at_;
        } else {
            break;
        }
    }
}

bool PdfCursor::skipString()
{
    // The opening '(' raises depth to 1. A backslash skips the next character, so "\)" closes
    // nothing, and "(a(b)c)" ends after its last ')'.
    int depth = 0;
    for (; at_ < text_.size(); ++at_) {
        const char c = text_[at_];
        if (c == '\\') {
            ++at_;
        } else if (c == '(') {
            ++depth;
        } else if (c == ')' && --depth == 0) {
            ++at_;
            return true;
        }
    }
    return false;
}

}  // namespace platform
