#pragma once

#include "platform/base/Value.h"

#include <string>
#include <string_view>

class ReplyEnvelope;

// The login state in the user-defaults store. Every access reads or writes the store
// afresh; nothing is cached, so a write is seen by the next read anywhere.
class LoginStore {
public:
    // "hasLogin" as a flag (absent reads false), and whether the key holds any value at all.
    static bool hasLogin();
    static bool hasLoginValue();
    static void setHasLogin(bool value);

    // "teacher": the role; absent reads as the student role.
    static bool isTeacher();
    static void setTeacher(bool value);

    // "userInfo": the own record as JSON text, parsed afresh at every read. No text, or text
    // that does not parse, gives absent, whose fields read as absent.
    static platform::Value ownRecord();
    static void replaceOwnRecord(const platform::Value& record);
    // Changes one field and keeps every other field exactly as the server sent it.
    static void patchOwnRecord(std::string_view field, const platform::Value& value);
    static platform::Value userId();
    static platform::Value sessionId();

    // "school": the chosen school record, stored as a dictionary.
    static platform::Value school();
    static void setSchool(const platform::Value& school);
    // The school's base address ("" when no school is stored).
    static std::string schoolServiceURL();

    // Storing a login from a reply. The reply's `result` must be a usable own record (a
    // dictionary with a non-empty `id`); when it is not, nothing at all is stored and the
    // caller treats the reply as a transport failure.
    static bool isUsableOwnRecord(const platform::Value& record);
    // The sign-in and the sign-up: "userInfo", "downloadType" as received (removed when the
    // reply has none), then "hasLogin" true.
    static bool storeLogin(const ReplyEnvelope& reply);
    // The sign-in that ends a password reset: "userInfo", then "hasLogin"; "downloadType" stays.
    static bool storeResetLogin(const ReplyEnvelope& reply);
    // The start-up refresh: replaces "userInfo" only with a usable record.
    static bool refreshOwnRecord(const platform::Value& result);
    // A change the server has accepted (the phone change, the privacy flags): the fields of
    // `changes` are set in the own record, every other field kept, and the store is written out.
    static void storeAcceptedPatch(const platform::Value& changes);

    static platform::Value downloadType();
    static void setDownloadType(const platform::Value& value);

    // "latitude" and "longitude", each written with "%f".
    static std::string latitude();
    static std::string longitude();
    static void setLocation(double latitude, double longitude);
};
