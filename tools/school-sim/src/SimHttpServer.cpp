#include "SimHttpServer.h"

#include "SimConnections.h"
#include "SimFixtures.h"
#include "SimRequestLog.h"
#include "SimWorkerPool.h"

#include "platform/base/Value.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <csignal>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include <sys/socket.h>

namespace schoolsim {

using platform::Value;

namespace {

// Connection threads at most; they start as connections come (see SimWorkerPool).
constexpr size_t kWorkerThreads = 256;
// Clients keep connections for many requests; the library's default would close them after 5.
constexpr size_t kKeepAliveRequests = 1000000;
constexpr int kListenQueue = 1024;
// A client on a loaded machine may not read or send for seconds: the library's 5 s would cut
// its reply or request off part-way. As long as a client waits for progress before giving up.
constexpr auto kSlowPeerWait = std::chrono::seconds(120);

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string formDecode(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

SimFields parseFormPairs(std::string_view text)
{
    SimFields pairs;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        if (!pair.empty()) {
            size_t equals = pair.find('=');
            if (equals == std::string_view::npos)
                pairs.emplace_back(formDecode(pair), std::string());
            else
                pairs.emplace_back(formDecode(pair.substr(0, equals)), formDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return pairs;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// httplib files the connection's addresses among the headers; they were never sent.
bool isLibraryHeader(const std::string& name)
{
    return name == "LOCAL_ADDR" || name == "LOCAL_PORT" || name == "REMOTE_ADDR" || name == "REMOTE_PORT";
}

// Serves each connection on a pool thread, telling SimConnections when it opens and closes.
class TrackingTaskQueue : public httplib::TaskQueue {
public:
    TrackingTaskQueue(size_t mostThreads, SimConnections& connections) : pool_(mostThreads), connections_(connections) {}

    void enqueue(std::function<void()> fn) override
    {
        pool_.enqueue([this, fn = std::move(fn)] {
            auto connection = connections_.opened();
            fn();
            connections_.closed(connection);
        });
    }
    void shutdown() override { pool_.shutdown(); }

private:
    SimWorkerPool pool_;
    SimConnections& connections_;
};

Value fieldsToValue(const SimFields& fields)
{
    Value list = Value::array();
    for (const auto& [name, value] : fields) list.append(Value::array({name, value}));
    return list;
}

Value logRecordOf(const SimRequest& request)
{
    Value headers = Value::dict();
    for (const auto& [name, value] : request.headers) headers.set(name, value);
    Value files = Value::array();
    for (const auto& file : request.files)
        files.append(Value::dict({{"name", file.name}, {"fileName", file.fileName},
                                  {"size", static_cast<long long>(file.bytes.size())}}));
    return Value::dict({{"method", request.method},
                        {"path", request.path},
                        {"query", request.query},
                        {"fields", fieldsToValue(request.fields)},
                        {"queryFields", fieldsToValue(request.queryFields)},
                        {"headers", headers},
                        {"files", files},
                        {"connection", request.connection}});
}

}  // namespace

struct SimHttpServer::Impl {
    SimFixtures fixtures;
    SimRequestLog* log = nullptr;
    SimConnections connections;

    httplib::Server server;
    // The listening socket, as the library made it (see start).
    int listenSocket = -1;
    std::thread listenThread;
    std::string host;
    int port = 0;
    bool running = false;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    std::vector<SimRequest> requests;
    std::uint64_t nextSequence = 1;
    int answeredRound = 0;
    std::map<std::string, std::deque<SimScript>> oneShot;
    std::map<std::string, SimScript> standing;
    std::uint64_t releaseGeneration = 0;
    size_t stalled = 0;
    std::map<std::string, size_t> stalledByPath;
    bool stopping = false;

    Impl(std::string dataDir, std::string generatedDir, SimRequestLog* requestLog)
        : fixtures(std::move(dataDir), std::move(generatedDir)), log(requestLog)
    {
    }

    void handle(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);
    SimRequest describe(const httplib::Request& req, const httplib::ContentReader* reader);
    // Records the request, and takes its script and the stall release it waits for, in one
    // step: a test that has seen it recorded and then scripts a path or releases stalls acts
    // on the requests after it, however late this one's thread goes on.
    SimScript record(SimRequest& request, std::uint64_t& generation);
    // With the mutex held.
    SimScript takeScript(const SimRequest& request);
    // Runs the script's wait for a request to the path; false when the server is stopping
    // meanwhile.
    bool wait(const SimScript& script, const std::string& path, std::uint64_t generation);
    void sendInTwoParts(SimReply reply, const SimScript& script, const std::string& path,
                           std::uint64_t generation, httplib::Response& res);
    void sendEndless(const SimScript& script, httplib::Response& res);
    void sendShared(std::shared_ptr<const std::string> body, const std::string& contentType, httplib::Response& res);
    // Waits the real time given; false when the server is stopping meanwhile.
    bool pause(std::chrono::milliseconds span);
    std::string baseUrl() const { return "http://" + host + ":" + std::to_string(port) + "/"; }
};

SimRequest SimHttpServer::Impl::describe(const httplib::Request& req, const httplib::ContentReader* reader)
{
    SimRequest request;
    request.method = req.method;
    request.target = req.target;
    request.path = normalizedPath(req.path);
    size_t question = req.target.find('?');
    if (question != std::string::npos) {
        request.query = req.target.substr(question + 1);
        request.queryFields = parseFormPairs(request.query);
    }
    for (const auto& [name, value] : req.headers)
        if (!isLibraryHeader(name)) request.headers.emplace_back(name, value);
    request.contentType = req.get_header_value("Content-Type");

    if (reader && req.is_multipart_form_data()) {
        std::vector<httplib::MultipartFormData> parts;
        (*reader)(
            [&](const httplib::MultipartFormData& part) {
                parts.push_back(part);
                return true;
            },
            [&](const char* data, size_t size) {
                parts.back().content.append(data, size);
                return true;
            });
        for (auto& part : parts) {
            request.partNames.push_back(part.name);
            if (part.filename.empty())
                request.fields.emplace_back(part.name, std::move(part.content));
            else
                request.files.push_back({part.name, part.filename, part.content_type, std::move(part.content)});
        }
    } else if (reader) {
        (*reader)([&](const char* data, size_t size) {
            request.body.append(data, size);
            return true;
        });
        if (startsWithIgnoringCase(request.contentType, "application/x-www-form-urlencoded"))
            request.fields = parseFormPairs(request.body);
    }
    request.connection = connections.currentNumber(port, req.remote_port);
    return request;
}

SimScript SimHttpServer::Impl::record(SimRequest& request, std::uint64_t& generation)
{
    SimScript script;
    {
        std::lock_guard lock(mutex);
        generation = releaseGeneration;
        request.sequence = nextSequence++;
        request.round = answeredRound + 1;
        request.time = SimRequestLog::timestampNow();
        // Logged before it shows, so that a test which has seen it finds it in the log.
        if (log) log->write("http", logRecordOf(request));
        requests.push_back(request);
        script = takeScript(request);
    }
    changed.notify_all();
    return script;
}

SimScript SimHttpServer::Impl::takeScript(const SimRequest& request)
{
    auto applies = [&](const SimScript& script) { return script.range.empty() || request.header("Range") == script.range; };
    auto queued = oneShot.find(request.path);
    if (queued != oneShot.end() && !queued->second.empty() && applies(queued->second.front())) {
        SimScript script = std::move(queued->second.front());
        queued->second.pop_front();
        return script;
    }
    auto always = standing.find(request.path);
    if (always != standing.end() && applies(always->second)) return always->second;
    return SimScript::fixture();
}

bool SimHttpServer::Impl::wait(const SimScript& script, const std::string& path, std::uint64_t generation)
{
    std::unique_lock lock(mutex);
    if (script.delay.count() > 0) {
        changed.wait_for(lock, script.delay, [&] { return stopping; });
        if (stopping) return false;
    }
    if (script.stall) {
        ++stalled;
        ++stalledByPath[path];
        changed.notify_all();
        changed.wait(lock, [&] { return stopping || releaseGeneration != generation; });
        --stalled;
        if (--stalledByPath[path] == 0) stalledByPath.erase(path);
        if (stopping) return false;
    }
    return true;
}

// The body goes out through a provider, so byte ranges still work: what lies before the part's
// end is sent at once, the rest after a release (or never: the connection is dropped there).
void SimHttpServer::Impl::sendInTwoParts(SimReply reply, const SimScript& script, const std::string& path,
                                            std::uint64_t generation, httplib::Response& res)
{
    std::shared_ptr<const std::string> body =
        reply.file ? std::move(reply.file) : std::make_shared<const std::string>(std::move(reply.body));
    size_t part = script.partBytes;
    res.status = reply.status;
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    res.set_content_provider(body->size(), reply.contentType,
                             [this, body, part, path, generation, script, released = false,
                              partEnd = std::string::npos](size_t offset, size_t length, httplib::DataSink& sink) mutable {
                                 // The part of a ranged answer is counted from the range's first byte, or
                                 // from the body's.
                                 if (partEnd == std::string::npos) partEnd = script.partOfEachAnswer ? offset + part : part;
                                 if (offset >= partEnd && !released) {
                                     if (script.closeAfterPart) return false;
                                     SimScript stall;
                                     stall.stall = true;
                                     if (!wait(stall, path, generation) || script.closeAfterStall) return false;
                                     released = true;
                                 }
                                 size_t end = released ? body->size() : std::min(body->size(), partEnd);
                                 size_t count = std::min(length, end - std::min(end, offset));
                                 return sink.write(body->data() + offset, count);
                             });
}

// A served file goes out through a provider, so a ranged answer sends its range alone and no
// answer copies the whole file.
void SimHttpServer::Impl::sendShared(std::shared_ptr<const std::string> body, const std::string& contentType,
                                     httplib::Response& res)
{
    const size_t size = body->size();
    res.set_content_provider(size, contentType, [body = std::move(body)](size_t offset, size_t length,
                                                                         httplib::DataSink& sink) {
        return offset <= body->size() && sink.write(body->data() + offset, std::min(length, body->size() - offset));
    });
}

bool SimHttpServer::Impl::pause(std::chrono::milliseconds span)
{
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, span, [&] { return stopping; });
}

// A body made as it goes out: the head's bytes, then filler. An endless one is chunked and
// lasts until the client stops reading; after a gigabyte the connection closes, so a client
// without a ceiling fails a test instead of taking the machine's memory.
void SimHttpServer::Impl::sendEndless(const SimScript& script, httplib::Response& res)
{
    constexpr size_t kChunk = 64 * 1024;
    constexpr size_t kMostBytes = size_t(1) << 30;
    res.status = script.reply.status;
    for (const auto& [name, value] : script.reply.headers) res.set_header(name, value);
    auto head = std::make_shared<std::string>(script.reply.body);
    auto filler = std::make_shared<std::string>(script.trickleInterval.count() > 0 ? 1 : kChunk, script.filler);
    auto next = [this, head, filler, interval = script.trickleInterval](size_t offset, size_t most,
                                                                         httplib::DataSink& sink) {
        if (offset < head->size()) return sink.write(head->data() + offset, std::min(most, head->size() - offset));
        if (offset >= kMostBytes) return false;
        if (interval.count() > 0 && !pause(interval)) return false;
        return sink.write(filler->data(), std::min(most, filler->size()));
    };
    if (script.bodyBytes > 0)
        res.set_content_provider(script.bodyBytes, script.reply.contentType,
                                 [next](size_t offset, size_t length, httplib::DataSink& sink) {
                                     return next(offset, length, sink);
                                 });
    else
        res.set_chunked_content_provider(script.reply.contentType, [next](size_t offset, httplib::DataSink& sink) {
            return next(offset, SIZE_MAX, sink);
        });
}

void SimHttpServer::Impl::handle(const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader* reader)
{
    SimRequest request = describe(req, reader);
    std::uint64_t generation = 0;
    SimScript script = record(request, generation);
    // Its answer goes out as this returns: a request that arrives from here on may follow it.
    struct Answered {
        Impl& impl;
        int round;
        ~Answered()
        {
            std::lock_guard lock(impl.mutex);
            impl.answeredRound = std::max(impl.answeredRound, round);
        }
    } answered{*this, request.round};
    if (!wait(script, request.path, generation)) {
        connections.dropCurrent();
        return;
    }
    switch (script.action) {
    case SimScript::Action::Drop:
        connections.dropCurrent();
        return;
    case SimScript::Action::Redirect:
        res.set_redirect(script.location, script.redirectStatus);
        return;
    case SimScript::Action::Endless:
        sendEndless(script, res);
        return;
    case SimScript::Action::Reply:
    case SimScript::Action::Fixture: {
        SimReply reply = script.action == SimScript::Action::Reply ? script.reply
                                                                   : fixtures.replyFor(request, baseUrl());
        if ((script.stallAfterPart || script.closeAfterPart) && reply.status == 200) {
            sendInTwoParts(std::move(reply), script, request.path, generation, res);
            return;
        }
        res.status = reply.status;
        for (const auto& [name, value] : reply.headers) res.set_header(name, value);
        if (reply.file) sendShared(std::move(reply.file), reply.contentType, res);
        else res.set_content(reply.body, reply.contentType);
        return;
    }
    }
}

SimHttpServer::SimHttpServer(std::string dataDir, std::string generatedDir, SimRequestLog* log)
    : impl_(std::make_unique<Impl>(std::move(dataDir), std::move(generatedDir), log))
{
    auto& server = impl_->server;
    server.new_task_queue = [impl = impl_.get()] { return new TrackingTaskQueue(kWorkerThreads, impl->connections); };
    server.set_keep_alive_max_count(kKeepAliveRequests);
    server.set_read_timeout(kSlowPeerWait);
    server.set_write_timeout(kSlowPeerWait);
    server.set_socket_options([impl = impl_.get()](int socket) {
        httplib::default_socket_options(socket);
        impl->listenSocket = socket;
    });
    // Replies go out as headers and body in two writes; do not let the second wait for an ACK.
    server.set_tcp_nodelay(true);
    server.Get(".*", [impl = impl_.get()](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res, nullptr);
    });
    server.Post(".*", [impl = impl_.get()](const httplib::Request& req, httplib::Response& res,
                                           const httplib::ContentReader& reader) { impl->handle(req, res, &reader); });
}

SimHttpServer::~SimHttpServer() { stop(); }

bool SimHttpServer::start(const std::string& host, int port)
{
    if (impl_->running) return false;
    // A client that goes away while we answer must not take the process down.
    std::signal(SIGPIPE, SIG_IGN);
    auto& server = impl_->server;
    int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
    if (bound <= 0) return false;
    // The library listens with a queue of 5 connections: a client opening fifty at once (a
    // poll catching up) would see most of its connection requests dropped and sent again
    // seconds later. Listening again only lengthens the queue.
    if (impl_->listenSocket >= 0) ::listen(impl_->listenSocket, kListenQueue);
    impl_->host = host;
    impl_->port = bound;
    impl_->connections.reopen();
    impl_->running = true;
    impl_->listenThread = std::thread([impl = impl_.get()] { impl->server.listen_after_bind(); });
    // stop() only reaches a listener that has begun, so do not hand out a server before that.
    for (int i = 0; i < 2000 && !server.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void SimHttpServer::stop()
{
    if (!impl_->running) return;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->changed.notify_all();
    impl_->server.stop();
    impl_->connections.dropAll(impl_->port);
    if (impl_->listenThread.joinable()) impl_->listenThread.join();
    impl_->running = false;
}

bool SimHttpServer::isRunning() const { return impl_->running; }
int SimHttpServer::port() const { return impl_->port; }
std::string SimHttpServer::baseUrl() const { return impl_->baseUrl(); }

SimCampus& SimHttpServer::campus() { return impl_->fixtures.campus(); }
SimMessages& SimHttpServer::messages() { return impl_->fixtures.messages(); }

std::string SimHttpServer::normalizedPath(std::string_view path)
{
    size_t question = path.find('?');
    if (question != std::string_view::npos) path = path.substr(0, question);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    return std::string(path);
}

void SimHttpServer::script(const std::string& path, SimScript script)
{
    std::string key = normalizedPath(path);
    std::lock_guard lock(impl_->mutex);
    if (script.standing)
        impl_->standing[key] = std::move(script);
    else
        impl_->oneShot[key].push_back(std::move(script));
}

void SimHttpServer::clearScripts()
{
    std::lock_guard lock(impl_->mutex);
    impl_->oneShot.clear();
    impl_->standing.clear();
}

void SimHttpServer::releaseStalls()
{
    {
        std::lock_guard lock(impl_->mutex);
        ++impl_->releaseGeneration;
    }
    impl_->changed.notify_all();
}

size_t SimHttpServer::stalledCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->stalled;
}

size_t SimHttpServer::stalledCount(const std::string& path) const
{
    std::lock_guard lock(impl_->mutex);
    auto it = impl_->stalledByPath.find(normalizedPath(path));
    return it == impl_->stalledByPath.end() ? 0 : it->second;
}

std::vector<SimRequest> SimHttpServer::requests() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests;
}

std::vector<SimRequest> SimHttpServer::requestsTo(const std::string& path) const
{
    std::string key = normalizedPath(path);
    std::vector<SimRequest> matching;
    std::lock_guard lock(impl_->mutex);
    for (const auto& request : impl_->requests)
        if (request.path == key) matching.push_back(request);
    return matching;
}

size_t SimHttpServer::requestCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->requests.size();
}

bool SimHttpServer::waitForRequests(size_t n, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, timeout, [&] { return impl_->requests.size() >= n; });
}

void SimHttpServer::clearRequests()
{
    std::lock_guard lock(impl_->mutex);
    impl_->requests.clear();
}

size_t SimHttpServer::connectionCount() const { return impl_->connections.count(); }

}  // namespace schoolsim
