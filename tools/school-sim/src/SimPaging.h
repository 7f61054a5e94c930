#pragma once

#include <string>

namespace schoolsim {

struct SimRequest;

// The paged lists: a request with `pageOffset` and `pageSize` gets that slice of the reply's
// `result` array, and `STATUS` 2 ("没有更多查询结果") from the end of the list on. Replies
// without a `result` array, and requests without both fields, pass unchanged.
class SimPaging {
public:
    static std::string slice(const std::string& json, const SimRequest& request);
};

}  // namespace schoolsim
