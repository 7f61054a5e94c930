#pragma once

#include <string>

// The signature of a request for an SMS code: the MD5 digest, in upper-case hexadecimal, of the
// phone number as the request sends it followed by the sign key the school servers share with
// us. The key is a setting (TEACHER_SMS_SIGN_KEY, else the default); only digests leave the
// device, and the key is never logged.
class SmsSign {
public:
    static constexpr const char* kDefaultSignKey = "5F3A9C2E7B1D4806A2C4E6F8091B3D57";
    static constexpr const char* kSignKeyVariable = "TEACHER_SMS_SIGN_KEY";

    static std::string sign(const std::string& phone);

    // The key set, else the environment's, else the default.
    static std::string signKey();
    // An empty key goes back to the environment's or the default.
    static void setSignKey(const std::string& key);
};
