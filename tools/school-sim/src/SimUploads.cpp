#include "SimUploads.h"

#include "SimFixtures.h"
#include "SimRequest.h"

#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

using platform::Value;

namespace schoolsim {

bool SimUploads::handles(std::string_view path) { return path == kUploadPath || path.rfind(kServedUnder, 0) == 0; }

SimReply SimUploads::replyFor(const SimRequest& request, std::string_view path, const std::string& baseUrl)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (path != kUploadPath) {
        auto found = pictures_.find(path.substr(kServedUnder.size()));
        if (found == pictures_.end()) return SimReply::text("not found", "text/plain;charset=UTF-8", 404);
        return SimReply::text(found->second, SimFixtures::contentTypeForFile(found->first));
    }
    if (request.files.empty() || request.files.front().bytes.empty())
        return SimReply::json(platform::JsonCodec::serialize(Value::dict({{"STATUS", 1}, {"ERRMSG", "没有图片"}})));
    const int id = next_++;
    const bool png = request.files.front().bytes.rfind("\x89PNG", 0) == 0;
    const std::string name = std::to_string(id) + (png ? ".png" : ".jpg");
    pictures_[name] = request.files.front().bytes;
    Value result = Value::dict({{"id", std::to_string(id)}, {"url", baseUrl + std::string(kServedUnder) + name}});
    return SimReply::json(
        platform::JsonCodec::serialize(Value::dict({{"STATUS", 0}, {"ERRMSG", ""}, {"result", result}})));
}

}  // namespace schoolsim
