#include "platform/base/Base64.h"

#include <openssl/evp.h>

#include <algorithm>

namespace platform {

namespace {

bool isBase64Char(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

std::string base64Encode(std::string_view bytes, bool lineBreaks)
{
    // 48 bytes make one 64-character line; encoding line by line also keeps every call to
    // OpenSSL within its int lengths.
    constexpr size_t kLineBytes = 48;
    size_t chars = 4 * ((bytes.size() + 2) / 3);
    std::string out;
    out.reserve(chars + (lineBreaks ? chars / 32 : 0));
    unsigned char line[65];
    for (size_t i = 0; i < bytes.size(); i += kLineBytes) {
        size_t n = std::min(kLineBytes, bytes.size() - i);
        int written = EVP_EncodeBlock(line, reinterpret_cast<const unsigned char*>(bytes.data() + i), static_cast<int>(n));
        if (i && lineBreaks) out += "\r\n";
        out.append(reinterpret_cast<const char*>(line), static_cast<size_t>(written));
    }
    return out;
}

std::optional<std::string> base64Decode(std::string_view text)
{
    std::string clean;
    clean.reserve(text.size());
    for (char c : text) {
        if (c == '\r' || c == '\n' || c == ' ' || c == '\t') continue;
        if (!isBase64Char(c) && c != '=') return std::nullopt;
        clean.push_back(c);
    }
    if (clean.size() % 4 != 0) return std::nullopt;
    // Padding only closes the last group, at most two characters of it.
    size_t padding = 0;
    while (padding < clean.size() && clean[clean.size() - 1 - padding] == '=') ++padding;
    if (padding > 2) return std::nullopt;
    if (clean.find('=') < clean.size() - padding) return std::nullopt;

    std::string out;
    out.reserve(clean.size() / 4 * 3);
    constexpr size_t kChunk = 1 << 16;   // a multiple of 4
    unsigned char buffer[kChunk / 4 * 3 + 1];
    for (size_t i = 0; i < clean.size(); i += kChunk) {
        size_t n = std::min(kChunk, clean.size() - i);
        int written = EVP_DecodeBlock(buffer, reinterpret_cast<const unsigned char*>(clean.data() + i), static_cast<int>(n));
        if (written < 0) return std::nullopt;
        out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(written));
    }
    // DecodeBlock counts the padding as output bytes.
    out.erase(out.end() - static_cast<std::ptrdiff_t>(padding), out.end());
    return out;
}

}  // namespace platform
