/*
 * Resolves the sign-up code in order: a code set at run time, then a non-empty environment value,
 * then the built-in default.
 */
#include "views/login/SignupCode.h"

#include <cstdlib>

namespace {
std::string gCode;
}

std::string SignupCode::code()
{
    if (!gCode.empty()) return gCode;
    const char* fromEnvironment = std::getenv(kCodeVariable);
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    return kDefaultCode;
}

void SignupCode::setCode(const std::string& code) { gCode = code; }
