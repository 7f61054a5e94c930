#pragma once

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
};

// ...and what came back.
struct HttpTransferResult {
    bool completed = false;   // a whole HTTP reply arrived (any status)
    std::string error;        // why not, when not
    long status = 0;
    std::string contentType;
    std::string body;
    std::string finalUrl;     // after redirects
};

}  // namespace platform
