#pragma once

#include "SimRequest.h"

#include <string>

// A request's form field as the tests read it: "<none>" when the request does not carry it, so
// an absent field and an empty one read apart. One copy, for harnesses of several areas.
namespace request_fields {

inline std::string fieldOf(const schoolsim::SimRequest& request, const std::string& name)
{
    for (const auto& [key, value] : request.fields)
        if (key == name) return value;
    return "<none>";
}

}  // namespace request_fields
