/*
 * Hashes the bytes with OpenSSL's MD5 and spells the digest in upper-case hex, two digits per
 * byte, high nibble first.
 */
#include "platform/base/Md5.h"

#include <openssl/evp.h>

namespace platform {

std::string md5Hex(std::string_view bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // A byte 0x3A gives '3' then 'A'.
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

}  // namespace platform
