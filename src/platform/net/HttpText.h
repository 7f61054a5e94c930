#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

using FormPairs = std::vector<std::pair<std::string, std::string>>;

// Percent-encodes UTF-8 bytes for a form body or a query: only unreserved characters
// (letters, digits, "-", ".", "_", "~") stay as they are, so "&", "=", "+" and spaces
// survive any server's decoding.
std::string percentEncode(std::string_view bytes);

// "name=value&name=value" in the given order.
std::string encodeFormPairs(const FormPairs& pairs);

// Appends a query to an address that may already carry one ("...?method=getMenu").
std::string appendQuery(const std::string& url, const std::string& query);

// The media type of a Content-Type value, lower-cased, without parameters
// ("Text/HTML; charset=UTF-8" gives "text/html").
std::string mediaTypeOf(std::string_view contentType);

// Whether a reply body is one JSON object (what a server's own reply envelope is).
bool isJsonObjectText(std::string_view body);

bool isSuccessStatus(long status);

}  // namespace platform
