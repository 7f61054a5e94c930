/*
 * Reads and writes the login state as keys of the standard user-defaults store, with the own
 * record kept as JSON text under "userInfo". Record updates read the whole record, change it and
 * write it back as one text, so every field they do not touch is kept. The store methods that take
 * a reply or result first check its record with isUsableOwnRecord and write nothing when it fails.
 * Only setTeacher and storeAcceptedPatch force the store out with synchronize.
 */
#include "core/LoginStore.h"

#include "core/ReplyEnvelope.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/UserDefaults.h"

#include <cstdio>

using platform::JsonCodec;
using platform::UserDefaults;
using platform::Value;

namespace {
constexpr const char* kHasLogin = "hasLogin";
constexpr const char* kTeacher = "teacher";
constexpr const char* kUserInfo = "userInfo";
constexpr const char* kSchool = "school";
constexpr const char* kDownloadType = "downloadType";
constexpr const char* kLatitude = "latitude";
constexpr const char* kLongitude = "longitude";

UserDefaults& store() { return UserDefaults::standard(); }

std::string formatF(double value)
{
    char buffer[64];
    // %f gives six decimals: 39.9042 becomes "39.904200".
    std::snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}
}  // namespace

bool LoginStore::hasLogin() { return store().boolForKey(kHasLogin); }
bool LoginStore::hasLoginValue() { return store().has(kHasLogin); }
void LoginStore::setHasLogin(bool value) { store().set(kHasLogin, Value(value)); }

bool LoginStore::isTeacher() { return store().boolForKey(kTeacher); }

void LoginStore::setTeacher(bool value)
{
    store().set(kTeacher, Value(value));
    store().synchronize();
}

Value LoginStore::ownRecord()
{
    Value text = store().get(kUserInfo);
    // A value under the key that is not text, or text that is not a JSON object, reads as absent.
    if (!text.isText()) return Value();
    Value record = JsonCodec::parse(text.bytes());
    return record.isDict() ? record : Value();
}

void LoginStore::replaceOwnRecord(const Value& record) { store().set(kUserInfo, Value(JsonCodec::serialize(record))); }

void LoginStore::patchOwnRecord(std::string_view field, const Value& value)
{
    Value record = ownRecord();
    // With no stored record the patch starts from an empty dictionary, so the record then holds
    // only this field.
    if (!record.isDict()) record = Value::dict();
    record.set(field, value);
    replaceOwnRecord(record);
}

Value LoginStore::userId() { return ownRecord()["id"]; }
Value LoginStore::sessionId() { return ownRecord()["sessionId"]; }

Value LoginStore::school()
{
    Value school = store().get(kSchool);
    return school.isDict() ? school : Value();
}

void LoginStore::setSchool(const Value& school) { store().set(kSchool, school); }

std::string LoginStore::schoolServiceURL() { return school()["schoolServiceURL"].toText(); }

bool LoginStore::isUsableOwnRecord(const Value& record)
{
    const Value& id = record["id"];
    // Example: id "" is refused and id "42" accepted; a numeric id is accepted whatever its value,
    // 0 included, and every other kind, such as null, is refused.
    if (id.isText()) return !id.toText().empty();
    return id.kind() == Value::Kind::Int || id.kind() == Value::Kind::Double;
}

// "hasLogin" goes last, so a login is never flagged without its record.
bool LoginStore::storeLogin(const ReplyEnvelope& reply)
{
    if (!isUsableOwnRecord(reply.result())) return false;
    replaceOwnRecord(reply.result());
    setDownloadType(reply["downloadType"]);
    setHasLogin(true);
    return true;
}

bool LoginStore::storeResetLogin(const ReplyEnvelope& reply)
{
    if (!isUsableOwnRecord(reply.result())) return false;
    replaceOwnRecord(reply.result());
    setHasLogin(true);
    return true;
}

bool LoginStore::refreshOwnRecord(const Value& result)
{
    if (!isUsableOwnRecord(result)) return false;
    replaceOwnRecord(result);
    return true;
}

void LoginStore::storeAcceptedPatch(const Value& changes)
{
    Value record = ownRecord();
    if (!record.isDict()) record = Value::dict();
    // Fields not in changes keep their stored values; a field in both takes the value from
    // changes.
    for (const auto& [field, value] : changes.items()) record.set(field, value);
    replaceOwnRecord(record);
    store().synchronize();
}

Value LoginStore::downloadType() { return store().get(kDownloadType); }
void LoginStore::setDownloadType(const Value& value) { store().set(kDownloadType, value); }

std::string LoginStore::latitude() { return store().stringForKey(kLatitude); }
std::string LoginStore::longitude() { return store().stringForKey(kLongitude); }

void LoginStore::setLocation(double latitude, double longitude)
{
    // The two keys are written one after the other, without synchronize.
    store().set(kLatitude, Value(formatF(latitude)));
    store().set(kLongitude, Value(formatF(longitude)));
}
