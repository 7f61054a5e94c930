#pragma once

#include "SimScript.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace schoolsim {

struct SimRequest;

// Pictures uploaded through "app/common/upload_pic.action", kept in memory for the life of the
// simulator: each gets an `id` and a `url` under "files/uploads/" from which it is served back,
// so notes published with it show it.
class SimUploads {
public:
    static constexpr std::string_view kUploadPath = "app/common/upload_pic.action";
    static constexpr std::string_view kServedUnder = "files/uploads/";

    static bool handles(std::string_view path);
    SimReply replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl);

private:
    std::mutex mutex_;
    int next_ = 9001;
    std::map<std::string, std::string, std::less<>> pictures_;   // file name -> bytes
};

}  // namespace schoolsim
