/*
 * Finds the charset a page declares and turns pages in the GB family of charsets into UTF-8 with
 * iconv. The Content-Type header is checked first, then each <meta> tag in the first kilobyte of
 * the page. Every other charset leaves the bytes as they came.
 */
#include "platform/web/PageCharset.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Browsers look for a <meta> charset in the first kilobyte.
constexpr size_t kMetaScanBytes = 1024;

std::string lowered(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

// The value after "charset=" in a lower-cased text, up to a quote, ";", space or ">".
std::string charsetAfter(const std::string& text, size_t from = 0)
{
    // Each "charset" found counts only when an "=" follows it, after optional blanks; otherwise
    // the search goes on past it. For example, "text/html; charset=gbk" gives "gbk".
    size_t at = text.find("charset", from);
    while (at != std::string::npos) {
        size_t p = at + 7;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) ++p;
        if (p < text.size() && text[p] == '=') {
            ++p;
            while (p < text.size() && (text[p] == ' ' || text[p] == '"' || text[p] == '\'')) ++p;
            size_t end = p;
            while (end < text.size() && !std::strchr("\"'; \t\r\n/>", text[end])) ++end;
            // An empty value, as in charset=">", does not end the search: a later "charset" may
            // still give one.
            if (end > p) return text.substr(p, end - p);
        }
        at = text.find("charset", at + 7);
    }
    return {};
}

bool isChineseNational(const std::string& charset)
{
    return charset == "gbk" || charset == "gb2312" || charset == "gb18030" || charset == "x-gbk" ||
           charset == "cp936";
}

// GB18030 decodes GBK and GB2312 alike (it extends both).
std::string fromGb18030(const std::string& bytes)
{
    iconv_t cd = iconv_open("UTF-8", "GB18030");
    // When iconv has no such conversion, the bytes come back unconverted.
    if (cd == reinterpret_cast<iconv_t>(-1)) return bytes;
    std::string out;
    out.reserve(bytes.size() * 3 / 2 + 16);
    char buffer[4096];
    char* in = const_cast<char*>(bytes.data());
    size_t inLeft = bytes.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        size_t outLeft = sizeof buffer;
        // Converts into a 4096-byte buffer at a time: E2BIG only means the buffer filled, so its
        // output is kept and the loop goes on.
        size_t done = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<size_t>(outPtr - buffer));
        // A return other than -1 means all input was converted.
        if (done != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // An invalid or cut-off sequence: one replacement mark for its first byte.
        out += "\xEF\xBF\xBD";
        ++in;
        --inLeft;
    }
    iconv_close(cd);
    return out;
}

}  // namespace

std::string declaredCharset(std::string_view contentType, std::string_view html)
{
    std::string fromHeader = charsetAfter(lowered(contentType));
    if (!fromHeader.empty()) return fromHeader;
    // A <meta> cut off at the kilobyte's end is still searched up to where the head ends.
    std::string head = lowered(html.substr(0, std::min(html.size(), kMetaScanBytes)));
    for (size_t meta = head.find("<meta"); meta != std::string::npos; meta = head.find("<meta", meta + 5)) {
        size_t end = head.find('>', meta);
        // Only the text of the tag itself, up to its ">", is searched, so a "charset=" elsewhere
        // in the head is never taken.
        std::string found = charsetAfter(head.substr(meta, end == std::string::npos ? std::string::npos : end - meta));
        if (!found.empty()) return found;
    }
    return {};
}

std::string pageTextAsUtf8(std::string bytes, std::string_view contentType)
{
    if (isChineseNational(declaredCharset(contentType, bytes))) return fromGb18030(bytes);
    return bytes;
}

}  // namespace platform
