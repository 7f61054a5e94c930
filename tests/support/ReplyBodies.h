#pragma once

#include "platform/base/Value.h"

#include <string>

// The server's reply envelope, as the harnesses of several areas script it: accepted (with the
// result when there is one) or refused with a status and its message. One copy, so that test
// files of different areas batched together see one `ok` and one `status`.
namespace reply_bodies {

inline platform::Value ok(platform::Value result = platform::Value())
{
    platform::Value body = platform::Value::dict({{"STATUS", 0}, {"ERRMSG", ""}});
    if (!result.isAbsent()) body.set("result", result);
    return body;
}

inline platform::Value status(int code, const std::string& message = "")
{
    return platform::Value::dict({{"STATUS", code}, {"ERRMSG", message}});
}

}  // namespace reply_bodies
