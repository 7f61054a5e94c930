/*
 * Reads and patches the signed-in user's record through LoginStore; nothing is cached here.
 */
#include "core/OwnUserRecord.h"

#include "core/LoginStore.h"

OwnUserRecord OwnUserRecord::read() { return OwnUserRecord(LoginStore::ownRecord()); }

void OwnUserRecord::patch(std::string_view field, const platform::Value& value) { LoginStore::patchOwnRecord(field, value); }
