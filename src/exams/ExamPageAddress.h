#pragma once

#include "platform/base/Value.h"

#include <string>

// The address of a test's or a question's page on the school server, for the phone and the
// user: "<school><path>?machineType=phone&<key>=<value>&id=<user id>". The values are the
// records' own, so they are percent-encoded: a value cannot add fields to the query. The page
// carries no session.
class ExamPageAddress {
public:
    static std::string make(const char* path, const char* key, const platform::Value& value);
};
