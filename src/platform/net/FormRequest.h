#pragma once

#include "platform/base/Value.h"
#include "platform/net/RequestOwner.h"
#include "platform/net/TransferLimits.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class TimedTransfer;

// An asynchronous HTTP request that reports each change of its state (started, then failed
// or succeeded) to its owner's handleRequest on the run loop.
//
// POST: form fields in the order added, each value in its "%@" text form; url-encoded UTF-8,
// or multipart when a file is attached (the fields in order, with the part "file", file name
// "file", among them where it was set: after the fields added before it); 120 s without progress fails it, with no retry. A reply outside
// 200-299 fails it unless its body is a JSON object (a server's own envelope sent with an
// error status still reaches its handler; a proxy's error page does not).
// GET (file downloads from an absolute address): 30 s without progress starts it again, at
// most twice; any status outside 200-299 fails it, so an error page is never taken for the
// file.
// An attempt also ends as timed out when it has lasted TransferLimits::kDeadlineFactor times
// its time-out. A reply longer than the request's ceiling (by default that of JSON replies)
// fails it like a broken connection.
// A POST reply large enough is read as JSON off the run loop before its owner hears of it
// (parsedResponse()).
// The owner's destruction cancels the request; it is never called after that.
class FormRequest : public Cancellable, public std::enable_shared_from_this<FormRequest> {
public:
    enum class Method { Post, Get };
    enum class State { Ready, Started, Failed, Succeeded, Cancelled };

    static constexpr double kPostTimeoutSeconds = 120;
    static constexpr double kGetTimeoutSeconds = 30;
    static constexpr int kGetRetries = 2;

    // The owner may be null (nobody is told). Build the request, then send() it.
    static std::shared_ptr<FormRequest> post(RequestOwner* owner, std::string url);
    static std::shared_ptr<FormRequest> get(RequestOwner* owner, std::string url);

    ~FormRequest() override;

    // An absent value leaves the field out; an empty text is sent empty.
    FormRequest& addField(std::string name, const Value& value);
    FormRequest& setHeader(std::string name, std::string value);
    FormRequest& setFile(std::string bytes, std::string contentType = "application/octet-stream");
    FormRequest& setTag(int tag);
    FormRequest& setReplyLimit(size_t bytes);
    // The reply goes to a new file in the folder instead of memory (responseFile()).
    FormRequest& keepReplyIn(std::string folder);
    // Starts the transfer now; "started" reaches the owner on a later pass of the run loop.
    // The request keeps itself alive until it ends or is cancelled.
    void send();
    // Ends the request as failed without sending anything: for an address that must never go
    // out. Like any failure, "started" and then "failed" reach the owner on a later pass.
    void refuse(std::string why);

    void cancel() override;

    // What an owner reads in handleRequest.
    State state() const { return state_; }
    bool sending() const override { return state_ == State::Started; }
    bool failed() const { return state_ == State::Failed; }
    bool succeeded() const { return state_ == State::Succeeded; }
    bool cancelled() const { return state_ == State::Cancelled; }
    int tag() const { return tag_; }
    Method method() const { return method_; }
    const std::string& url() const { return url_; }
    // The reply body as received (UTF-8 text for the school server's replies).
    const std::string& responseText() const { return response_; }
    const std::string& responseData() const { return response_; }
    // A reply large enough to be read as JSON off the run loop, read so (absent when it is not
    // JSON); null for any other reply, whose reader parses responseText() itself.
    const Value* parsedResponse() const { return parsedResponse_ ? &*parsedResponse_ : nullptr; }
    // For a request that keeps its reply in a folder and succeeded: the reply's file, removed
    // with the request unless taken (the taker then owns it).
    const std::string& responseFile() const { return responseFile_; }
    std::string takeResponseFile() { return std::exchange(responseFile_, std::string()); }
    long statusCode() const { return statusCode_; }
    bool timedOut() const { return timedOut_; }
    const std::string& errorText() const { return error_; }
    int attempts() const { return attempts_; }

    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }
    const std::vector<std::pair<std::string, std::string>>& headers() const { return headers_; }

    // One synchronous GET on the calling thread (the run loop waits for it), given up after
    // the GET time-out without progress or the deadline factor times it in all. Same address
    // and status rules as get().
    struct BlockingReply {
        bool succeeded = false;
        long statusCode = 0;
        std::string data;
        std::string error;
    };
    static BlockingReply blockingGet(const std::string& url, size_t maxReplyBytes = TransferLimits::kJsonReplyBytes);

private:
    FormRequest(RequestOwner* owner, Method method, std::string url);
    // A reply in: a large one is parsed off the run loop before it finishes the request.
    void arrive(bool timedOut, long status, std::string body, std::string error, std::string file);
    void finish(bool timedOut, long status, std::string body, std::string error, std::string file = {});
    void removeResponseFile();
    void notifyOwner();
    bool acceptsReply(long status, const std::string& body) const;

    RequestOwner* owner_ = nullptr;
    Method method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::vector<std::pair<std::string, std::string>> headers_;
    bool hasFile_ = false;
    // The number of fields before the file part.
    size_t filePosition_ = 0;
    std::string fileBytes_;
    std::string fileType_;
    int tag_ = 0;
    size_t replyLimit_ = TransferLimits::kJsonReplyBytes;
    std::string replyFolder_;

    State state_ = State::Ready;
    bool startedReported_ = false;
    std::string response_;
    std::optional<Value> parsedResponse_;
    std::string responseFile_;
    long statusCode_ = 0;
    bool timedOut_ = false;
    std::string error_;
    int attempts_ = 0;
    std::shared_ptr<TimedTransfer> transfer_;
    std::shared_ptr<FormRequest> self_;
};

}  // namespace platform
