/*
 * Builds form POSTs to the school server and starts them. The factories choose whether the session
 * header is sent. The chained setters record the base, the fields, user-id placeholders and one
 * file part. send turns these into a FormRequest, reading the stored own record once for the id
 * and the session. download makes a GET whose reply is kept in the cache folder. Both log masked
 * text when debug logging is on, and both refuse a non-web address instead of sending.
 */
#include "core/ServerRequest.h"

#include "core/LoginStore.h"
#include "core/SecretMask.h"
#include "platform/base/AppSettings.h"
#include "platform/base/KeyFileCache.h"
#include "platform/base/Log.h"
#include "platform/net/FormRequest.h"

#include <algorithm>
#include <cctype>

using platform::FormRequest;
using platform::Value;

namespace {
constexpr const char* kSessionHeader = "sessionId";

bool startsWithIgnoringCase(const std::string& text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    return std::equal(prefix.begin(), prefix.end(), text.begin(),
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)); });
}
}  // namespace

ServerRequest::ServerRequest(platform::RequestOwner* owner, std::string path, Session session)
    : owner_(owner), path_(std::move(path)), session_(session)
{
}

ServerRequest ServerRequest::signedIn(platform::RequestOwner* owner, std::string path)
{
    ServerRequest request(owner, std::move(path), Session::Header);
    // Added before any of the sender's fields, which makes `id` the first field.
    request.userId();
    return request;
}

ServerRequest ServerRequest::withSession(platform::RequestOwner* owner, std::string path)
{
    return ServerRequest(owner, std::move(path), Session::Header);
}

ServerRequest ServerRequest::anonymous(platform::RequestOwner* owner, std::string path)
{
    return ServerRequest(owner, std::move(path), Session::None);
}

ServerRequest& ServerRequest::base(std::string baseAddress)
{
    base_ = std::move(baseAddress);
    return *this;
}

ServerRequest& ServerRequest::platformHost() { return base(platform::AppSettings::platformHost()); }

ServerRequest& ServerRequest::field(std::string name, Value value)
{
    fields_.push_back({std::move(name), std::move(value), false});
    return *this;
}

ServerRequest& ServerRequest::userId(std::string name)
{
    // A placeholder: the id is filled in from the own record at send, so a sign-in after building
    // still counts.
    fields_.push_back({std::move(name), Value(), true});
    return *this;
}

ServerRequest& ServerRequest::file(std::string bytes, std::string contentType)
{
    hasFile_ = true;
    // The file goes before the field at this index, which means after every field added so far. A
    // second call replaces the file and its place.
    filePosition_ = fields_.size();
    fileBytes_ = std::move(bytes);
    fileType_ = std::move(contentType);
    return *this;
}

// No separator is added: base "B/" and path "app/x" give "B/app/x". Without a base of its own, the
// stored school's address is read at this moment.
std::string ServerRequest::address() const { return base_.value_or(LoginStore::schoolServiceURL()) + path_; }

bool ServerRequest::isWebAddress(const std::string& address)
{
    for (std::string_view scheme : {"http://", "https://"})
        if (startsWithIgnoringCase(address, scheme) && address.size() > scheme.size()) return true;
    return false;
}

std::shared_ptr<FormRequest> ServerRequest::send(int tag)
{
    std::string url = address();
    auto request = FormRequest::post(owner_, url);
    Value record = LoginStore::ownRecord();   // one read for the id and the session
    // The loop runs one past the last field, so a file placed after every field (filePosition_
    // equal to the field count) is still set.
    for (size_t i = 0; i <= fields_.size(); ++i) {
        if (hasFile_ && i == filePosition_) request->setFile(fileBytes_, fileType_);
        if (i == fields_.size()) break;
        const Field& f = fields_[i];
        request->addField(f.name, f.isUserId ? record["id"] : f.value);
    }
    if (session_ == Session::Header) {
        // An empty value would make the transport drop the header; leave it out instead.
        std::string session = record["sessionId"].toText();
        if (!session.empty()) request->setHeader(kSessionHeader, session);
    }
    request->setTag(tag);
    // Logging comes before sending, so a refused request is logged too.
    log(*request);
    if (isWebAddress(url))
        request->send();
    else
        request->refuse("no school server address for " + url);
    return request;
}

std::shared_ptr<FormRequest> ServerRequest::download(platform::RequestOwner* owner, const std::string& url)
{
    auto request = FormRequest::get(owner, url);
    // The body is capped at the download limit and kept in the cache folder rather than in memory.
    request->setReplyLimit(platform::TransferLimits::kDownloadBytes)
        .keepReplyIn(platform::KeyFileCache::shared().folderPath());
    // Only the masked address is logged, since a download has no fields or tag.
    if (platform::debugLogEnabled()) platform::debugLog("download %s\n", SecretMask::addressText(url).c_str());
    if (isWebAddress(url))
        request->send();
    else
        request->refuse("not a web address: " + url);
    return request;
}

void ServerRequest::log(const FormRequest& request) const
{
    if (!platform::debugLogEnabled()) return;
    // The sessionId header is masked here too, because its name holds "session".
    std::string headers = SecretMask::formText(request.headers());
    platform::debugLog("request %s tag %d: %s%s%s%s\n", SecretMask::addressText(request.url()).c_str(), request.tag(),
                       SecretMask::formText(request.fields()).c_str(), headers.empty() ? "" : " | header ",
                       headers.c_str(), hasFile_ ? " | file part" : "");
}
