#include "exams/ExamPageAddress.h"

#include "core/LoginStore.h"
#include "platform/net/HttpText.h"

using namespace platform;

namespace {

// The "%@" form of the value, encoded; a missing one stays "(null)".
std::string queryValue(const Value& value)
{
    return value.isAbsent() ? value.description() : percentEncode(value.description());
}

}  // namespace

std::string ExamPageAddress::make(const char* path, const char* key, const Value& value)
{
    return LoginStore::schoolServiceURL() + path + "?machineType=phone&" + key + "=" + queryValue(value) +
           "&id=" + queryValue(LoginStore::userId());
}
