#pragma once

#include "platform/base/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class FormRequest;
class RequestOwner;
}  // namespace platform

// The one place that builds requests to the school server: a form POST to a base address
// joined with a path ("%@%@"), the fields in the order the sender adds them with an optional
// file part among them, the header "sessionId" after the fields, and the tag set last. The request
// starts at once and reports to its owner's handleRequest.
//
//   ServerRequest::signedIn(this, "app/service/get_socket_info.action").send(9527);
//   ServerRequest::anonymous(this, "app/user/login.action")
//       .base(schoolServiceURL).field("phone", phone).field("password", password).send(9527);
//
// The login state is read when the request is sent. A base that is not a web address (no
// school stored yet) is refused: the owner hears of a failed request and nothing goes out.
//
// Owners read every reply through ReplyHandler, whose one rule makes a body that is not a JSON
// object a failed request. A download's body is a file, not a reply: it reaches its owner as
// it came.
class ServerRequest {
public:
    // After sign-in: the field `id` with the user's id first, then the sender's fields, then
    // the header "sessionId".
    static ServerRequest signedIn(platform::RequestOwner* owner, std::string path);
    // After sign-in, for senders that place the user's id themselves (later than first, or
    // under another name) with userId(): the header "sessionId", no field of its own.
    static ServerRequest withSession(platform::RequestOwner* owner, std::string path);
    // Before sign-in, and the subject catalogue: neither `id` nor "sessionId".
    static ServerRequest anonymous(platform::RequestOwner* owner, std::string path);

    // A file named by a record: a GET of that address with no fields, no header and no tag,
    // started at once, its reply going to a file in the key-to-file cache's folder (at most the
    // ceiling of downloads) for the owner to take. Addresses other than http and https ones are
    // refused like a missing base.
    static std::shared_ptr<platform::FormRequest> download(platform::RequestOwner* owner, const std::string& url);

    // The base the path is joined to: the stored school's unless a sender names another (the
    // sign-in uses the school it was handed; the school list and update check the platform host).
    ServerRequest& base(std::string baseAddress);
    ServerRequest& platformHost();

    // A missing value leaves the field out; an empty text is sent empty.
    ServerRequest& field(std::string name, platform::Value value);
    // The user's id from the stored own record, under this name, at this place.
    ServerRequest& userId(std::string name = "id");
    // The one file part, named "file", sent after the fields added before it.
    ServerRequest& file(std::string bytes, std::string contentType = "application/octet-stream");

    // Builds the request and starts it.
    std::shared_ptr<platform::FormRequest> send(int tag = 0);

    // The address the request goes to ("" base when no school is stored).
    std::string address() const;
    static bool isWebAddress(const std::string& address);

private:
    enum class Session { None, Header };
    struct Field {
        std::string name;
        platform::Value value;
        bool isUserId = false;
    };

    ServerRequest(platform::RequestOwner* owner, std::string path, Session session);
    void log(const platform::FormRequest& request) const;

    platform::RequestOwner* owner_;
    std::string path_;
    Session session_;
    std::optional<std::string> base_;
    std::vector<Field> fields_;
    bool hasFile_ = false;
    size_t filePosition_ = 0;
    std::string fileBytes_;
    std::string fileType_;
};
