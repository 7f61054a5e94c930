#pragma once

#include <string>
#include <string_view>

namespace schoolsim {

// Lower-case hexadecimal, two digits a byte: how the request log writes raw bytes.
std::string hexBytes(std::string_view bytes);

}  // namespace schoolsim
