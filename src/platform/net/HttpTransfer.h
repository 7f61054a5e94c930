#pragma once

#include "platform/net/TransferLimits.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// One HTTP exchange as the transport carries it out: what to send...
struct HttpTransferPlan {
    enum class Method { Get, Post };
    // One part of a multipart body.
    struct Part {
        std::string name;
        std::string value;
        bool isFile = false;
        std::string fileName;
        std::string contentType;
    };

    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    // A POST sends either `body` (of type `contentType`) or, when `multipart` is set, `parts`.
    std::string body;
    std::string contentType;
    bool multipart = false;
    std::vector<Part> parts;
    // The most reply bytes taken: a longer reply ends the transfer as a transport failure.
    size_t maxReplyBytes = TransferLimits::kJsonReplyBytes;
    // When set, the reply goes into a new file in this folder instead of memory.
    std::string replyFolder;
};

// ...and what came back.
struct HttpTransferResult {
    bool completed = false;   // a whole HTTP reply arrived (any status)
    std::string error;        // why not, when not
    bool pastCeiling = false; // failed for a reply longer than the plan's ceiling
    long status = 0;
    std::string contentType;
    std::string body;
    std::string replyFile;    // the reply's file, for a plan with a reply folder
    std::string finalUrl;     // after redirects
};

}  // namespace platform
