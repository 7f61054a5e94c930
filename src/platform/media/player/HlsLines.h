#pragma once

#include <string>

namespace platform::hls {

// A playlist's line without the spaces (and the carriage return) around it.
inline std::string trimmed(std::string line)
{
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) line.pop_back();
    size_t from = 0;
    while (from < line.size() && (line[from] == ' ' || line[from] == '\t')) ++from;
    return line.substr(from);
}

inline bool startsWith(const std::string& text, const char* head) { return text.rfind(head, 0) == 0; }

}  // namespace platform::hls
