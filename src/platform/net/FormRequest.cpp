/*
 * Builds and runs one HTTP request. The factories create it and register it with its owner, the
 * builder calls collect fields, headers, a file and limits, and send() turns them into an
 * HttpTransferPlan for TimedTransfer. The outcome passes through arrive(), which may hand a large
 * POST reply to OffLoopJson, and then finish(), which records the result and settles the state.
 * State goes from Ready to Started and then to Succeeded or Failed, or to Cancelled. Each posted
 * callback holds only a weak reference and checks the state, so a request that was cancelled or
 * destroyed is never resumed.
 */
#include "platform/net/FormRequest.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CurlTransport.h"
#include "platform/net/HttpText.h"
#include "platform/net/OffLoopJson.h"
#include "platform/net/TimedTransfer.h"

#include <algorithm>
#include <unistd.h>

namespace platform {

namespace {
// Used both as the part name and as the file name of the attached file.
constexpr const char* kFilePartName = "file";
constexpr const char* kFormType = "application/x-www-form-urlencoded; charset=utf-8";
}  // namespace

std::shared_ptr<FormRequest> FormRequest::post(RequestOwner* owner, std::string url)
{
    // The constructor is private, so the request is built with new rather than make_shared.
    std::shared_ptr<FormRequest> request(new FormRequest(owner, Method::Post, std::move(url)));
    // The owner learns of the request before any builder call. With a null owner nothing is
    // tracked and nobody is told.
    if (owner) owner->trackRequest(request);
    return request;
}

std::shared_ptr<FormRequest> FormRequest::get(RequestOwner* owner, std::string url)
{
    std::shared_ptr<FormRequest> request(new FormRequest(owner, Method::Get, std::move(url)));
    if (owner) owner->trackRequest(request);
    return request;
}

FormRequest::FormRequest(RequestOwner* owner, Method method, std::string url)
    : owner_(owner), method_(method), url_(std::move(url))
{
}

// Deletes a reply file the request still owns; after takeResponseFile() the path is empty and
// nothing is deleted.
FormRequest::~FormRequest() { removeResponseFile(); }

void FormRequest::removeResponseFile()
{
    if (!responseFile_.empty()) ::unlink(responseFile_.c_str());
    // Clearing the path makes a second call, such as from the destructor after a failure, do
    // nothing.
    responseFile_.clear();
}

FormRequest& FormRequest::addField(std::string name, const Value& value)
{
    // Fields are stored as text. Duplicate names are kept, unlike headers.
    if (!value.isAbsent()) fields_.emplace_back(std::move(name), value.description());
    return *this;
}

FormRequest& FormRequest::setHeader(std::string name, std::string value)
{
    // An existing header with exactly the same name (case-sensitive) gets the new value and keeps
    // its place.
    for (auto& header : headers_)
        if (header.first == name) {
            header.second = std::move(value);
            return *this;
        }
    headers_.emplace_back(std::move(name), std::move(value));
    return *this;
}

FormRequest& FormRequest::setFile(std::string bytes, std::string contentType)
{
    hasFile_ = true;
    // Records how many fields come before the file. For example, addField a, addField b, setFile,
    // addField c sends the parts a, b, file, c. Calling setFile again replaces the file and moves
    // it.
    filePosition_ = fields_.size();
    fileBytes_ = std::move(bytes);
    fileType_ = std::move(contentType);
    return *this;
}

FormRequest& FormRequest::setTag(int tag)
{
    tag_ = tag;
    return *this;
}

FormRequest& FormRequest::setReplyLimit(size_t bytes)
{
    replyLimit_ = bytes;
    return *this;
}

FormRequest& FormRequest::keepReplyIn(std::string folder)
{
    replyFolder_ = std::move(folder);
    return *this;
}

void FormRequest::send()
{
    // Only the first send() or refuse() of a request does anything.
    if (state_ != State::Ready) return;
    HttpTransferPlan plan;
    plan.url = url_;
    plan.headers = headers_;
    plan.maxReplyBytes = replyLimit_;
    plan.replyFolder = replyFolder_;
    RunLoop::Duration stallLimit = seconds(kPostTimeoutSeconds);
    int retries = 0;
    if (method_ == Method::Get) {
        // Downloads carry nothing but their address and headers.
        plan.method = HttpTransferPlan::Method::Get;
        stallLimit = seconds(kGetTimeoutSeconds);
        retries = kGetRetries;
    } else if (hasFile_) {
        plan.method = HttpTransferPlan::Method::Post;
        plan.multipart = true;
        // Every form field becomes a non-file part, in the order added.
        for (const auto& [name, value] : fields_) plan.parts.push_back({name, value, false, {}, {}});
        // The position is clamped to the field count so the insert point stays within the parts.
        const auto at = plan.parts.begin() + static_cast<std::ptrdiff_t>(std::min(filePosition_, fields_.size()));
        plan.parts.insert(at, {kFilePartName, fileBytes_, true, kFilePartName, fileType_});
    } else {
        plan.method = HttpTransferPlan::Method::Post;
        plan.body = encodeFormPairs(fields_);
        plan.contentType = kFormType;
    }

    // The request holds itself through self_ until finish() or cancel() drops it. The callbacks
    // capture only a weak reference, so a cancelled request can die.
    state_ = State::Started;
    self_ = shared_from_this();
    std::weak_ptr<FormRequest> weak = self_;
    transfer_ = TimedTransfer::start(std::move(plan), stallLimit, retries, [weak](TimedTransfer::Outcome& outcome) {
        auto self = weak.lock();
        if (!self) return;
        // transfer_ is still null if the callback runs before start() has returned; one attempt is
        // counted then.
        self->attempts_ = self->transfer_ ? self->transfer_->attempts() : 1;
        auto& r = outcome.result;
        // A reply that never completed is reported with status 0.
        self->arrive(outcome.timedOut, r.completed ? r.status : 0, std::move(r.body), std::move(r.error),
                     std::move(r.replyFile));
    });
    RunLoop::main().post([weak] {
        auto self = weak.lock();
        // Does nothing if finish() has already ended the request or already reported "started".
        if (!self || self->state_ != State::Started || self->startedReported_) return;
        self->startedReported_ = true;
        self->notifyOwner();
    });
}

void FormRequest::refuse(std::string why)
{
    if (state_ != State::Ready) return;
    // It goes through Started so that finish() reports "started" and then "failed", with status 0
    // and the given reason.
    state_ = State::Started;
    self_ = shared_from_this();
    std::weak_ptr<FormRequest> weak = self_;
    RunLoop::main().post([weak, why = std::move(why)]() mutable {
        auto self = weak.lock();
        if (self) self->finish(false, 0, {}, std::move(why));
    });
}

bool FormRequest::acceptsReply(long status, const std::string& body) const
{
    // Example: a POST answered with 500 and a JSON object body is accepted. A GET answered with
    // 500 is never accepted.
    if (isSuccessStatus(status)) return true;
    if (method_ != Method::Post) return false;
    // A reply that was parsed off the loop is judged by its parsed value instead of being parsed
    // again.
    return parsedResponse_ ? parsedResponse_->isDict() : isJsonObjectText(body);
}

void FormRequest::arrive(bool timedOut, long status, std::string body, std::string error, std::string file)
{
    // Downloads (GET) are files, never replies read as JSON.
    if (method_ != Method::Post || timedOut || !error.empty() || !file.empty() || !OffLoopJson::wanted(body.size())) {
        // Replies that are GETs, timed out, errored, kept in a file, or too small for OffLoopJson
        // finish at once.
        finish(timedOut, status, std::move(body), std::move(error), std::move(file));
        return;
    }
    // Still Started and kept alive meanwhile, so a cancel in between drops the reply unheard.
    transfer_.reset();
    std::weak_ptr<FormRequest> weak = self_;
    OffLoopJson::parse(std::move(body), [weak, status](std::string text, Value value) {
        auto self = weak.lock();
        if (!self || self->state_ != State::Started) return;
        self->parsedResponse_ = std::move(value);
        self->finish(false, status, std::move(text), {});
    });
}

void FormRequest::finish(bool timedOut, long status, std::string body, std::string error, std::string file)
{
    if (state_ != State::Started) {
        // Nobody will own the file of a reply that arrives after the request was cancelled or
        // already finished, so it is deleted here.
        if (!file.empty()) ::unlink(file.c_str());
        return;
    }
    responseFile_ = std::move(file);
    // The local keep holds the request until finish() returns, even though it no longer holds
    // itself.
    auto keep = std::move(self_);
    transfer_.reset();
    // "Started" is reported first if its posted notice has not run yet, so the owner always sees
    // "started" before the end state.
    if (!startedReported_) {
        startedReported_ = true;
        notifyOwner();
        if (state_ != State::Started) return;   // cancelled by its owner meanwhile
    }
    timedOut_ = timedOut;
    statusCode_ = status;
    response_ = std::move(body);
    bool ok = !timedOut && error.empty() && acceptsReply(status, response_);
    // The file is removed on any failure, including an accepted transport with a rejected status.
    if (!ok) removeResponseFile();   // an error page is never taken for the file
    // Example: a completed GET answered with 404 gets "HTTP status 404". A timeout without an
    // error text leaves the error empty.
    if (!ok && error.empty() && !timedOut) error = "HTTP status " + std::to_string(status);
    error_ = std::move(error);
    state_ = ok ? State::Succeeded : State::Failed;
    if (!ok) debugLog("request %s failed: %s\n", url_.c_str(), error_.c_str());
    notifyOwner();
}

void FormRequest::notifyOwner()
{
    // The owner may drop its last reference to this request, or destroy itself, in the call.
    auto keep = shared_from_this();
    if (owner_) owner_->handleRequest(*this);
}

void FormRequest::cancel()
{
    // The owner is cleared even for a finished request, so handleRequest is never called after
    // cancel().
    owner_ = nullptr;
    // A request that has ended keeps its final state.
    if (state_ == State::Failed || state_ == State::Succeeded || state_ == State::Cancelled) return;
    state_ = State::Cancelled;
    if (transfer_) transfer_->cancel();
    transfer_.reset();
    self_.reset();
}

FormRequest::BlockingReply FormRequest::blockingGet(const std::string& url, size_t maxReplyBytes)
{
    HttpTransferPlan plan;
    plan.method = HttpTransferPlan::Method::Get;
    plan.url = url;
    plan.maxReplyBytes = maxReplyBytes;
    // The GET time-out becomes whole seconds for the blocking transport.
    auto limit = std::chrono::seconds(static_cast<long long>(kGetTimeoutSeconds));
    HttpTransferResult result = CurlTransport::performBlocking(plan, limit);
    BlockingReply reply;
    // There is no retry and no owner. The status is 0 and the error is the transport's own when no
    // whole reply came, "HTTP status N" for a completed reply outside 200-299, and empty on
    // success.
    reply.statusCode = result.completed ? result.status : 0;
    reply.succeeded = result.completed && isSuccessStatus(result.status);
    reply.data = std::move(result.body);
    reply.error = result.completed ? (reply.succeeded ? "" : "HTTP status " + std::to_string(result.status))
                                   : result.error;
    if (!reply.succeeded) debugLog("blocking GET %s failed: %s\n", url.c_str(), reply.error.c_str());
    return reply;
}

}  // namespace platform
