#pragma once

#include <string>
#include <string_view>

namespace platform {

// The charset a page declares, by its Content-Type header or else by a <meta> near its start,
// lower-cased ("utf-8", "gbk"); empty when it declares none.
std::string declaredCharset(std::string_view contentType, std::string_view html);

// The page's text as UTF-8: a page declared in GBK (or GB2312, which GBK extends) or GB18030 is
// converted, a byte that does not decode becoming U+FFFD; anything else is taken as UTF-8.
std::string pageTextAsUtf8(std::string bytes, std::string_view contentType);

}  // namespace platform
