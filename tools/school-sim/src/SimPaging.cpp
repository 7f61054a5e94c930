/*
 * Cuts a JSON list reply down to the page a request asks for. The "result" array is replaced by
 * the slice that starts at pageOffset and holds at most pageSize items. Missing or malformed
 * paging, or a result that is not an array, leaves the text unchanged.
 */
#include "SimPaging.h"

#include "SimRequest.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <cstdlib>

using platform::Value;

namespace schoolsim {

namespace {

// A whole non-negative number, else -1.
long long count(const std::string& text)
{
    // Limiting the field to 9 digits keeps atoll in range and keeps offset + size from
    // overflowing.
    if (text.empty() || text.size() > 9) return -1;
    for (char c : text)
        if (c < '0' || c > '9') return -1;
    return std::atoll(text.c_str());
}

}  // namespace

std::string SimPaging::slice(const std::string& json, const SimRequest& request)
{
    const long long offset = count(request.field("pageOffset"));
    const long long size = count(request.field("pageSize"));
    // A pageSize of 0 counts as no paging.
    if (offset < 0 || size < 1) return json;
    Value body = platform::JsonCodec::parse(json);
    const Value& list = body["result"];
    if (!list.isArray()) return json;
    // An offset of 10 on a 10-item list gets the "no more results" reply with STATUS 2.
    if (static_cast<size_t>(offset) >= list.count())
        return platform::JsonCodec::serialize(Value::dict({{"STATUS", 2}, {"ERRMSG", "没有更多查询结果"}}));
    Value page = Value::array();
    // An offset of 8 with a size of 5 on 10 items yields items 8 and 9.
    for (size_t i = static_cast<size_t>(offset); i < list.count() && i < static_cast<size_t>(offset + size); ++i)
        page.append(list.at(i));
    body.set("result", page);
    return platform::JsonCodec::serialize(body);
}

}  // namespace schoolsim
