#pragma once

#include <string>
#include <string_view>

namespace platform {

// MD5 of the bytes as 32 upper-case hexadecimal digits.
std::string md5Hex(std::string_view bytes);

}  // namespace platform
