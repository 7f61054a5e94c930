#pragma once

#include <string>

namespace platform {

// Addresses of web pages and what they load. Only http and https addresses with a host are
// ever fetched, for pages, links, pictures and stylesheets alike.
bool isWebAddress(const std::string& address);

// The reference resolved against the base address ("../a.css" on "http://h/x/p.html" gives
// "http://h/a.css"); an absolute reference stays as it is. Blanks around it are dropped.
std::string resolveAddress(const std::string& base, const std::string& reference);

}  // namespace platform
