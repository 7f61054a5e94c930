#include "platform/net/CurlTransport.h"

#include "platform/base/Log.h"
#include "platform/base/RunLoop.h"

#include <curl/curl.h>

#include <cstdlib>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kProgressReportInterval = std::chrono::seconds(1);
constexpr size_t kIdleHandleLimit = 16;
constexpr long kMaxRedirects = 10;
constexpr const char* kWebProtocols = "http,https";
constexpr const char* kUserAgent = "TeacherClient/" TEACHER_VERSION;

}  // namespace

// What a configured easy handle points at while it runs. Not file-local: the transfer record
// that holds one is not either.
struct EasyState {
    std::string response;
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

size_t appendBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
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

void configure(CURL* easy, const HttpTransferPlan& plan, EasyState& state)
{
    curl_easy_setopt(easy, CURLOPT_URL, plan.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, kWebProtocols);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, state.errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &state.response);

    for (const auto& [name, value] : plan.headers) addHeader(state.headers, name, value);
    // Without this curl holds larger bodies back for up to a second waiting for "100 Continue".
    state.headers = curl_slist_append(state.headers, "Expect:");

    if (plan.method == HttpTransferPlan::Method::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        configureBody(easy, plan, state);
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, state.headers);
}

HttpTransferResult resultOf(CURL* easy, CURLcode code, EasyState& state)
{
    HttpTransferResult result;
    result.completed = code == CURLE_OK;
    if (!result.completed)
        result.error = state.errorBuffer[0] ? std::string(state.errorBuffer) : curl_easy_strerror(code);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &result.status);
    const char* type = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type) result.contentType = type;
    const char* url = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) result.finalUrl = url;
    result.body = std::move(state.response);
    return result;
}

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
    EasyState state;
    curl_off_t lastMoved = 0;
    bool movedSinceReport = false;
    Clock::time_point lastReport;
};

struct CurlTransport::Impl {
    // Run loop thread only.
    struct Live {
        Callbacks callbacks;
        std::string url;
    };
    std::unordered_map<Id, Live> live;
    Id nextId = 1;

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
    configure(easy, transfer->plan, transfer->state);
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, transfer.get());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_multi_add_handle(multi, easy);
    running.emplace(transfer->id, std::move(transfer));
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
        if (!transfer) continue;
        Id id = transfer->id;
        HttpTransferResult result = resultOf(transfer->easy, code, transfer->state);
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
    live.erase(it);
    if (done) done(std::move(result));
}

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
    impl_->live.emplace(id, Impl::Live{std::move(callbacks), plan.url});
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
    if (impl_->live.erase(id) == 0) return;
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

HttpTransferResult CurlTransport::performBlocking(const HttpTransferPlan& plan, std::chrono::seconds stallLimit)
{
    ensureCurlInitialised();
    CURL* easy = curl_easy_init();
    EasyState state;
    configure(easy, plan, state);
    long limit = static_cast<long>(stallLimit.count());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, limit);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, limit);
    CURLcode code = curl_easy_perform(easy);
    HttpTransferResult result = resultOf(easy, code, state);
    curl_easy_cleanup(easy);
    return result;
}

}  // namespace platform
