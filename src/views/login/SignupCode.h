#pragma once

#include <string>

// The verification code the sign-up sends in place of an SMS code: the school servers accept
// this one value for new accounts. It is a setting (TEACHER_SIGNUP_CODE, else the default) so
// a school can change it without a new build; it is sent only in the sign-up form and never
// logged.
class SignupCode {
public:
    static constexpr const char* kDefaultCode = "907135";
    static constexpr const char* kCodeVariable = "TEACHER_SIGNUP_CODE";

    // The code set, else the environment's, else the default.
    static std::string code();
    // An empty code goes back to the environment's or the default.
    static void setCode(const std::string& code);
};
