/*
 * Signs an SMS-code request by appending the sign key to the phone number, taking the MD5 hex
 * digest and upper-casing it. The key resolves from the value set at run time, then a non-empty
 * environment value, then the default.
 */
#include "views/login/SmsSign.h"

#include "platform/base/Md5.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

std::string gSignKey;

std::string upper(std::string text)
{
    // Passing each byte as unsigned char keeps toupper defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text;
}

}  // namespace

std::string SmsSign::sign(const std::string& phone) { return upper(platform::md5Hex(phone + signKey())); }

std::string SmsSign::signKey()
{
    if (!gSignKey.empty()) return gSignKey;
    const char* fromEnvironment = std::getenv(kSignKeyVariable);
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return kDefaultSignKey;
}

void SmsSign::setSignKey(const std::string& key) { gSignKey = key; }
