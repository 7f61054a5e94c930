/*
 * Writes each byte as two lower-case hex digits, high half first: bytes 0x0a and 0xff give "0aff".
 */
#include "HexBytes.h"

namespace schoolsim {

std::string hexBytes(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (unsigned char byte : bytes) {
        hex.push_back(kDigits[byte >> 4]);
        hex.push_back(kDigits[byte & 0x0f]);
    }
    return hex;
}

}  // namespace schoolsim
