#include "SimRequest.h"

#include <strings.h>

namespace schoolsim {

namespace {
const std::pair<std::string, std::string>* findPair(const SimFields& pairs, std::string_view name)
{
    for (const auto& pair : pairs)
        if (pair.first == name) return &pair;
    return nullptr;
}

std::vector<std::string> namesOf(const SimFields& pairs)
{
    std::vector<std::string> names;
    for (const auto& pair : pairs) names.push_back(pair.first);
    return names;
}
}  // namespace

std::string SimRequest::field(std::string_view name) const
{
    if (auto* pair = findPair(fields, name)) return pair->second;
    if (auto* pair = findPair(queryFields, name)) return pair->second;
    return std::string();
}

bool SimRequest::hasField(std::string_view name) const
{
    return findPair(fields, name) || findPair(queryFields, name);
}

std::vector<std::string> SimRequest::fieldNames() const { return namesOf(fields); }

std::vector<std::string> SimRequest::queryNames() const { return namesOf(queryFields); }

std::string SimRequest::header(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return value;
    return std::string();
}

bool SimRequest::hasHeader(std::string_view name) const
{
    for (const auto& [key, value] : headers)
        if (key.size() == name.size() && strncasecmp(key.data(), name.data(), name.size()) == 0) return true;
    return false;
}

}  // namespace schoolsim
