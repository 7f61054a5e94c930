#pragma once

#include "platform/base/Value.h"

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The second HTTP client: one object per request, parameters from a dictionary, success and
// failure callbacks on the run loop, 60 s without progress fails it (as does lasting the
// deadline factor times that), and so does a reply past the ceiling of JSON replies.
//
// Parameters go out as name=value pairs ordered by name, url-encoded UTF-8: in the body of a
// POST, in the query of a GET. A reply must carry one of the JSON content types below and
// parse (a JSON object or array); in raw mode the success callback gets the bytes as they
// came (Value::data). A status outside 200-299 fails unless the body is a JSON object.
//
// Unlike FormRequest it is not cancelled with the screen that sent it: the target given with
// the request is kept alive until one of the callbacks has run.
class JsonWebClient {
public:
    enum class ReplyKind { Json, RawBytes };
    using Success = std::function<void(const Value& reply)>;
    using Failure = std::function<void(const std::string& error)>;

    static constexpr double kTimeoutSeconds = 60;
    // Content types whose bodies are read as JSON.
    static const std::vector<std::string>& jsonContentTypes();

    void setHeader(std::string name, std::string value);
    void setReplyKind(ReplyKind kind) { replyKind_ = kind; }

    void post(std::shared_ptr<void> target, std::string url, const Value& parameters, Success onSuccess,
              Failure onFailure);
    void get(std::shared_ptr<void> target, std::string url, const Value& parameters, Success onSuccess,
             Failure onFailure);

    // Pairs of a parameter dictionary, ordered by name, each value in its "%@" form.
    static std::vector<std::pair<std::string, std::string>> orderedPairs(const Value& parameters);

private:
    void send(bool post, std::shared_ptr<void> target, std::string url, const Value& parameters,
              Success onSuccess, Failure onFailure);

    std::vector<std::pair<std::string, std::string>> headers_;
    ReplyKind replyKind_ = ReplyKind::Json;
};

}  // namespace platform
