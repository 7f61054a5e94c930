#pragma once

#include "platform/base/Value.h"

#include <string_view>

// The signed-in user's own record as the server sent it, kept as JSON text under "userInfo".
// Read afresh from the store at every use; fields other than those named here stay exactly as
// the server sent them when one field is patched.
class OwnUserRecord {
public:
    // The stored record; without one (or with text that does not parse) every field is absent.
    static OwnUserRecord read();
    // Sets one field of the stored record and keeps every other.
    static void patch(std::string_view field, const platform::Value& value);

    explicit OwnUserRecord(platform::Value record) : record_(std::move(record)) {}

    bool exists() const { return record_.isDict(); }
    // The parsed dictionary, for the fields a screen reads by name.
    const platform::Value& dictionary() const { return record_; }
    const platform::Value& operator[](std::string_view field) const { return record_[field]; }

    const platform::Value& id() const { return record_["id"]; }
    const platform::Value& sessionId() const { return record_["sessionId"]; }
    const platform::Value& phone() const { return record_["phone"]; }
    const platform::Value& nickName() const { return record_["nickName"]; }
    const platform::Value& picUrl() const { return record_["picUrl"]; }
    const platform::Value& priSubject() const { return record_["priSubject"]; }
    const platform::Value& priSubjectName() const { return record_["priSubjectName"]; }
    const platform::Value& friendAuth() const { return record_["friendAuth"]; }
    const platform::Value& searchAuth() const { return record_["searchAuth"]; }
    const platform::Value& noteAuth() const { return record_["noteAuth"]; }
    const platform::Value& studentNo() const { return record_["studentNo"]; }
    const platform::Value& academyName() const { return record_["academyName"]; }

private:
    platform::Value record_;
};
