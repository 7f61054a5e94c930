#include "platform/net/CurlTransport.h"

#include "platform/base/FileIo.h"
#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"
#include "platform/net/CloseOnExec.h"
#include "platform/net/RedirectPolicy.h"

#include <curl/curl.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressReportInterval = std::chrono::seconds(1);
constexpr size_t kIdleHandleLimit = 16;
constexpr const char* kWebProtocols = "http,https";
constexpr const char* kReplyFilePattern = "/.reply-XXXXXX";
constexpr const char* kUserAgent = "TeacherClient/" TEACHER_VERSION;

}  // namespace

// What a configured easy handle points at while it runs. Not file-local: the transfer record
// that holds one is not either.
struct EasyState {
    std::string response;
    int replyFile = -1;   // not owned; the reply goes there instead of `response`
    size_t received = 0;
    size_t maxReceived = 0;
    bool tooLarge = false;
    int fileError = 0;   // errno of a failed write to the reply's file
    std::string redirectRefused;
    int requestsSent = 0;   // counted for POSTs, which are never sent twice
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;

    EasyState() = default;
    EasyState(const EasyState&) = delete;
    EasyState& operator=(const EasyState&) = delete;
    ~EasyState()
    {
        curl_slist_free_all(headers);
        curl_mime_free(mime);
    }
};

namespace {

bool writeAll(int file, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(file, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Returning less than it was given ends the transfer: past the ceiling, or when the reply's
// file cannot take more.
size_t takeBody(char* data, size_t size, size_t count, void* user)
{
    auto* state = static_cast<EasyState*>(user);
    size_t bytes = size * count;
    if (bytes > state->maxReceived - state->received) {
        state->tooLarge = true;
        return 0;
    }
    if (state->replyFile >= 0) {
        if (!writeAll(state->replyFile, data, bytes)) {
            state->fileError = errno ? errno : EIO;
            return 0;
        }
    } else {
        state->response.append(data, bytes);
    }
    state->received += bytes;
    return bytes;
}

// Line breaks in a header would let a value (a session token from a server) smuggle in
// headers of its own.
std::string withoutLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n') out.push_back(c);
    return out;
}

void addHeader(curl_slist*& list, const std::string& name, const std::string& value)
{
    // "Name;" is how curl is told to send a header with an empty value.
    std::string line = value.empty() ? withoutLineBreaks(name) + ";"
                                     : withoutLineBreaks(name) + ": " + withoutLineBreaks(value);
    list = curl_slist_append(list, line.c_str());
}

void configureBody(CURL* easy, const HttpTransferPlan& plan, EasyState& state)
{
    if (plan.multipart) {
        state.mime = curl_mime_init(easy);
        for (const auto& p : plan.parts) {
            curl_mimepart* part = curl_mime_addpart(state.mime);
            curl_mime_name(part, p.name.c_str());
            curl_mime_data(part, p.value.data(), p.value.size());
            if (p.isFile) {
                curl_mime_filename(part, p.fileName.c_str());
                if (!p.contentType.empty()) curl_mime_type(part, p.contentType.c_str());
            }
        }
        curl_easy_setopt(easy, CURLOPT_MIMEPOST, state.mime);
        return;
    }
    if (!plan.contentType.empty()) addHeader(state.headers, "Content-Type", plan.contentType);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(plan.body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, plan.body.c_str());   // plan outlives the transfer
}

// Called by the library right before it sends the request, and again before each resend.
int refuseResend(void* data, char*, char*, int, int)
{
    auto* state = static_cast<EasyState*>(data);
    return state->requestsSent++ == 0 ? CURL_PREREQFUNC_OK : CURL_PREREQFUNC_ABORT;
}

int keepFromPrograms(void*, curl_socket_t socket, curlsocktype)
{
    closeOnExec(socket);
    return CURL_SOCKOPT_OK;
}

void configure(CURL* easy, const HttpTransferPlan& plan, EasyState& state)
{
    curl_easy_setopt(easy, CURLOPT_URL, plan.url.c_str());
    curl_easy_setopt(easy, CURLOPT_SOCKOPTFUNCTION, keepFromPrograms);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    // Redirects are followed step by step under RedirectPolicy, not by the library.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    state.maxReceived = plan.maxReplyBytes;
    // A reply that announces more than the ceiling is refused before its body.
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(plan.maxReplyBytes));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, takeBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state);

    for (const auto& [name, value] : plan.headers) addHeader(state.headers, name, value);
    // Without this curl holds larger bodies back for up to a second waiting for "100 Continue".
    state.headers = curl_slist_append(state.headers, "Expect:");

    if (plan.method == HttpTransferPlan::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The library sends a request again on another connection when a kept one closes
        // before any reply; a server may have acted on a POST already, so it goes out once and
        // such a close fails it. GETs keep that resend.
        curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, refuseResend);
        curl_easy_setopt(easy, CURLOPT_PREREQDATA, &state);
        configureBody(easy, plan, state);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers);
}

std::string failureOf(CURLcode code, const HttpTransferPlan& plan, const EasyState& state)
{
    if (!state.redirectRefused.empty()) return state.redirectRefused;
    if (state.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
        return "reply larger than " + std::to_string(plan.maxReplyBytes) + " bytes";
    if (state.fileError) return std::string("the reply's file cannot be written: ") + std::strerror(state.fileError);
    return state.errorBuffer[0] ? std::string(state.errorBuffer) : curl_easy_strerror(code);
}

HttpTransferResult resultOf(CURL* easy, CURLcode code, const HttpTransferPlan& plan, EasyState& state)
{
    HttpTransferResult result;
    result.completed = code == CURLE_OK && state.redirectRefused.empty();
    if (!result.completed) result.error = failureOf(code, plan, state);
    result.pastCeiling = state.tooLarge || code == CURLE_FILESIZE_EXCEEDED;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    const char* type = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;
    const char* url = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) result.finalUrl = url;
    result.body = std::move(state.response);
    return result;
}

// The plan of the next step when the exchange that just ended redirects and may go on;
// nothing otherwise (a refused redirect is noted in the state and fails the transfer).
std::optional<HttpTransferPlan> redirectOf(CURL* easy, CURLcode code, const HttpTransferPlan& plan,
                                           EasyState& state, int& redirects)
{
    long status = 0;
    const char* location = nullptr;
    if (code != CURLE_OK) return std::nullopt;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    if (!RedirectPolicy::isRedirectStatus(status)) return std::nullopt;
    if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || !location) return std::nullopt;
    if (++redirects > RedirectPolicy::kMostRedirects) {
        state.redirectRefused = "too many redirects";
        return std::nullopt;
    }
    std::optional<HttpTransferPlan> next = RedirectPolicy::follow(plan, status, location, &state.redirectRefused);
    if (next) debugLog("redirected from %s to %s\n", plan.url.c_str(), location);
    return next;
}

// Empties the reply's file for the next step of a redirect.
bool rewind(int file) { return file < 0 || (::ftruncate(file, 0) == 0 && ::lseek(file, 0, SEEK_SET) == 0); }

void ensureCurlInitialised()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

}  // namespace

// A transfer on the network thread.
struct ActiveTransfer {
    CurlTransport::Impl* engine = nullptr;
    CurlTransport::Id id = 0;
    CURL* easy = nullptr;
    HttpTransferPlan plan;
    std::unique_ptr<EasyState> state = std::make_unique<EasyState>();
    int replyFile = -1;   // owned
    int redirects = 0;
    curl_off_t lastMoved = 0;
    bool movedSinceReport = false;
    Clock::time_point lastReport;

    ActiveTransfer() = default;
    ActiveTransfer(const ActiveTransfer&) = delete;
    ActiveTransfer& operator=(const ActiveTransfer&) = delete;
    ~ActiveTransfer()
    {
        if (replyFile >= 0) ::close(replyFile);
    }
};

struct CurlTransport::Impl {
    // Run loop thread only.
    struct Live {
        Callbacks callbacks;
        std::string url;
        std::string replyFile;   // removed unless handed to the caller with a whole reply
    };
    std::unordered_map<Id, Live> live;
    Id nextId = 1;
    std::set<std::string> sweptFolders;   // reply folders cleared of an earlier run's partial files

    // Handed from the run loop to the network thread.
    std::mutex mutex;
    std::vector<std::unique_ptr<ActiveTransfer>> toStart;
    std::vector<Id> toCancel;
    bool stopping = false;

    // Network thread only.
    CURLM* multi = nullptr;
    std::unordered_map<Id, std::unique_ptr<ActiveTransfer>> running;
    std::vector<CURL*> idleHandles;
    std::thread thread;

    void run();
    void takeCommands();
    void begin(std::unique_ptr<ActiveTransfer> transfer);
    void configureStep(ActiveTransfer& transfer);
    bool followRedirect(ActiveTransfer& transfer, CURLcode code);
    void finish(Id id);
    void collectFinished();
    void shutdown();

    void deliverProgress(Id id);
    void deliverDone(Id id, HttpTransferResult&& result);
};

namespace {

int reportProgress(void* user, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<ActiveTransfer*>(user);
    curl_off_t moved = downloaded + uploaded;
    if (moved != transfer->lastMoved) {
        transfer->lastMoved = moved;
        transfer->movedSinceReport = true;
    }
    // Reports are rare on purpose: the run loop only needs to know the transfer is alive
    // within a time-out that is tens of seconds long, and a short transfer needs none.
    Clock::time_point now = Clock::now();
    if (transfer->movedSinceReport && now - transfer->lastReport >= kProgressReportInterval) {
        transfer->movedSinceReport = false;
        transfer->lastReport = now;
        RunLoop::main().post([engine = transfer->engine, id = transfer->id] { engine->deliverProgress(id); });
    }
    return 0;
}

}  // namespace

void CurlTransport::Impl::run()
{
    for (;;) {
        {
            std::lock_guard lock(mutex);
            if (stopping) break;
        }
        takeCommands();
        int stillRunning = 0;
        curl_multi_perform(multi, &stillRunning);
        collectFinished();
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    for (auto& [id, transfer] : running) {
        curl_multi_remove_handle(multi, transfer->easy);
        curl_easy_cleanup(transfer->easy);
    }
    running.clear();
    for (CURL* easy : idleHandles) curl_easy_cleanup(easy);
    idleHandles.clear();
    curl_multi_cleanup(multi);
    multi = nullptr;
}

void CurlTransport::Impl::takeCommands()
{
    std::vector<std::unique_ptr<ActiveTransfer>> starts;
    std::vector<Id> cancels;
    {
        std::lock_guard lock(mutex);
        starts.swap(toStart);
        cancels.swap(toCancel);
    }
    for (auto& transfer : starts) begin(std::move(transfer));
    for (Id id : cancels) finish(id);
}

void CurlTransport::Impl::begin(std::unique_ptr<ActiveTransfer> transfer)
{
    CURL* easy = nullptr;
    if (!idleHandles.empty()) {
        easy = idleHandles.back();
        idleHandles.pop_back();
    } else {
        easy = curl_easy_init();
    }
    transfer->easy = easy;
    transfer->lastReport = Clock::now();
    configureStep(*transfer);
    curl_multi_add_handle(multi, easy);
    running.emplace(transfer->id, std::move(transfer));
}

void CurlTransport::Impl::configureStep(ActiveTransfer& transfer)
{
    CURL* easy = transfer.easy;
    transfer.state->replyFile = transfer.replyFile;
    configure(easy, transfer.plan, *transfer.state);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
}

// Sends the next step of a redirect on the same handle (and, for the same host, the same
// connection); false when the transfer ends here.
bool CurlTransport::Impl::followRedirect(ActiveTransfer& transfer, CURLcode code)
{
    std::optional<HttpTransferPlan> next = redirectOf(transfer.easy, code, transfer.plan, *transfer.state, transfer.redirects);
    if (!next) return false;
    if (!rewind(transfer.replyFile)) {
        transfer.state->fileError = errno ? errno : EIO;
        return false;
    }
    curl_multi_remove_handle(multi, transfer.easy);
    curl_easy_reset(transfer.easy);   // before the lists and parts it points at go
    transfer.plan = std::move(*next);
    transfer.state = std::make_unique<EasyState>();
    transfer.lastMoved = 0;
    configureStep(transfer);
    curl_multi_add_handle(multi, transfer.easy);
    return true;
}

// Takes a transfer off the engine; its connection goes back to the pool when it was complete.
void CurlTransport::Impl::finish(Id id)
{
    auto it = running.find(id);
    if (it == running.end()) return;
    CURL* easy = it->second->easy;
    curl_multi_remove_handle(multi, easy);
    running.erase(it);
    if (idleHandles.size() < kIdleHandleLimit) {
        curl_easy_reset(easy);
        idleHandles.push_back(easy);
    } else {
        curl_easy_cleanup(easy);
    }
}

void CurlTransport::Impl::collectFinished()
{
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURLcode code = message->data.result;
        ActiveTransfer* transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        if (!transfer || followRedirect(*transfer, code)) continue;
        Id id = transfer->id;
        HttpTransferResult result = resultOf(transfer->easy, code, transfer->plan, *transfer->state);
        finish(id);
        RunLoop::main().post([this, id, result = std::move(result)]() mutable { deliverDone(id, std::move(result)); });
    }
}

void CurlTransport::Impl::shutdown()
{
    {
        std::lock_guard lock(mutex);
        if (stopping) return;
        stopping = true;
    }
    curl_multi_wakeup(multi);
    if (thread.joinable()) thread.join();
    // A reply still on its way is partial: none outlives the program.
    for (auto& [id, entry] : live) {
        if (entry.replyFile.empty()) continue;
        ::unlink(entry.replyFile.c_str());
        entry.replyFile.clear();
    }
}

void CurlTransport::Impl::deliverProgress(Id id)
{
    auto it = live.find(id);
    if (it == live.end() || !it->second.callbacks.progress) return;
    auto progress = it->second.callbacks.progress;   // the call may cancel this very transfer
    progress();
}

void CurlTransport::Impl::deliverDone(Id id, HttpTransferResult&& result)
{
    auto it = live.find(id);
    if (it == live.end()) return;
    auto done = std::move(it->second.callbacks.done);
    std::string file = std::move(it->second.replyFile);
    live.erase(it);
    if (!file.empty()) {
        if (result.completed)
            result.replyFile = std::move(file);
        else
            ::unlink(file.c_str());
    }
    if (done) done(std::move(result));
}

namespace {

// The reply files a program that was killed during a download left in the folder.
void removeLeftReplyFiles(const std::string& folder)
{
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    const std::string_view prefix = std::string_view(kReplyFilePattern).substr(1, 7);
    const size_t length = std::string_view(kReplyFilePattern).size() - 1;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name.size() == length && name.substr(0, prefix.size()) == prefix) ::unlinkat(::dirfd(listing), entry->d_name, 0);
    }
    ::closedir(listing);
}

// A new empty file for a reply, readable by the user alone; made on the run loop, so that
// the run loop alone ever removes it.
int makeReplyFile(const std::string& folder, std::string& path, std::string& error)
{
    if (!FileIo::makeFolder(folder, &error)) return -1;
    std::string pattern = folder + kReplyFilePattern;
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int file = ::mkstemp(name.data());
    if (file < 0) {
        error = "cannot create a file in " + folder + ": " + std::strerror(errno);
        return -1;
    }
    path = name.data();
    return file;
}

}  // namespace

CurlTransport& CurlTransport::shared()
{
    // Never destroyed: transfers may still be reporting while the program exits. The network
    // thread itself is stopped at exit, before the libraries it uses are torn down.
    static CurlTransport* transport = [] {
        auto* t = new CurlTransport();
        std::atexit([] { CurlTransport::shared().impl_->shutdown(); });
        return t;
    }();
    return *transport;
}

CurlTransport::CurlTransport() : impl_(std::make_unique<Impl>())
{
    ensureCurlInitialised();
    impl_->multi = curl_multi_init();
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

CurlTransport::~CurlTransport() { impl_->shutdown(); }

CurlTransport::Id CurlTransport::start(HttpTransferPlan plan, Callbacks callbacks)
{
    auto transfer = std::make_unique<ActiveTransfer>();
    Id id = impl_->nextId++;
    transfer->engine = impl_.get();
    transfer->id = id;
    Impl::Live entry{std::move(callbacks), plan.url, {}};
    if (!plan.replyFolder.empty()) {
        // The first reply file of a run in a folder: what an earlier run left there is partial.
        if (impl_->sweptFolders.insert(plan.replyFolder).second) removeLeftReplyFiles(plan.replyFolder);
        std::string error;
        transfer->replyFile = makeReplyFile(plan.replyFolder, entry.replyFile, error);
        if (transfer->replyFile < 0) {
            impl_->live.emplace(id, std::move(entry));
            HttpTransferResult failed;
            failed.error = error;
            RunLoop::main().post([impl = impl_.get(), id, failed]() mutable { impl->deliverDone(id, std::move(failed)); });
            return id;
        }
    }
    impl_->live.emplace(id, std::move(entry));
    transfer->plan = std::move(plan);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->toStart.push_back(std::move(transfer));
    }
    curl_multi_wakeup(impl_->multi);
    return id;
}

void CurlTransport::cancel(Id id)
{
    auto it = impl_->live.find(id);
    if (it == impl_->live.end()) return;
    // The network thread may still write into it; the data goes nowhere once it has no name.
    if (!it->second.replyFile.empty()) ::unlink(it->second.replyFile.c_str());
    impl_->live.erase(it);
    {
        std::lock_guard lock(impl_->mutex);
        impl_->toCancel.push_back(id);
    }
    curl_multi_wakeup(impl_->multi);
}

std::vector<CurlTransport::LiveTransfer> CurlTransport::liveTransfers() const
{
    std::vector<LiveTransfer> transfers;
    for (const auto& [id, live] : impl_->live) transfers.push_back({id, live.url});
    return transfers;
}

HttpTransferResult CurlTransport::performBlocking(const HttpTransferPlan& firstPlan, std::chrono::seconds stallLimit)
{
    ensureCurlInitialised();
    CURL* easy = curl_easy_init();
    HttpTransferPlan plan = firstPlan;
    plan.replyFolder.clear();   // held in memory
    long limit = static_cast<long>(stallLimit.count());
    auto state = std::make_unique<EasyState>();
    int redirects = 0;
    for (;;) {
        configure(easy, plan, *state);
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limit);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limit);
        curl_easy_setopt(easy, CURLOPT_TIMEOUT, limit * TransferLimits::kDeadlineFactor);
        CURLcode code = curl_easy_perform(easy);
        std::optional<HttpTransferPlan> next = redirectOf(easy, code, plan, *state, redirects);
        if (!next) {
            HttpTransferResult result = resultOf(easy, code, plan, *state);
            curl_easy_cleanup(easy);
            return result;
        }
        plan = std::move(*next);
        curl_easy_reset(easy);
        state = std::make_unique<EasyState>();
    }
}

}  // namespace platform
