/*
 * Keeps one pending request per cache key, along with every callback waiting on it and the run
 * loop's reset count when it began. fetch either joins a pending key or starts a GET with the
 * voice-clip size limit. When a request finishes, handleRequest takes its entry out, writes or
 * removes the cache key, and calls every waiter with the bytes or null. Entries stamped with an
 * older reset count are dropped before each lookup.
 */
#include "timetable/VoiceClipFetch.h"

#include "platform/base/KeyFileCache.h"
#include "platform/base/RunLoop.h"
#include "platform/net/FormRequest.h"
#include "platform/net/TransferLimits.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

using namespace platform;

struct VoiceClipFetch::State {
    struct Pending {
        std::shared_ptr<FormRequest> request;
        std::uint64_t loopResets = 0;
        std::vector<Done> waiting;
    };
    std::map<std::string, Pending> byKey;
};

VoiceClipFetch& VoiceClipFetch::shared()
{
    // Allocated once and never deleted, so it outlives any request that still calls back into it.
    static auto* fetch = new VoiceClipFetch;
    return *fetch;
}

VoiceClipFetch::VoiceClipFetch() : state_(std::make_unique<State>()) {}

VoiceClipFetch::~VoiceClipFetch() = default;

void VoiceClipFetch::dropStale()
{
    const std::uint64_t resets = RunLoop::main().resets();
    std::erase_if(state_->byKey, [resets](const auto& entry) { return entry.second.loopResets != resets; });
}

void VoiceClipFetch::fetch(const std::string& url, const std::string& key, Done done)
{
    dropStale();
    auto found = state_->byKey.find(key);
    if (found != state_->byKey.end()) {
        // A second ask for a key already out sends no request; its callback runs with the first
        // fetch's result.
        found->second.waiting.push_back(std::move(done));
        return;
    }
    State::Pending& pending = state_->byKey[key];
    pending.loopResets = RunLoop::main().resets();
    pending.waiting.push_back(std::move(done));
    pending.request = FormRequest::get(this, url);
    pending.request->setReplyLimit(TransferLimits::kVoiceClipBytes);
    pending.request->send();
}

size_t VoiceClipFetch::underWay()
{
    dropStale();
    return state_->byKey.size();
}

void VoiceClipFetch::handleRequest(FormRequest& request)
{
    // Only a finished request, failed or succeeded, is handled.
    if (!request.failed() && !request.succeeded()) return;
    auto found = std::find_if(state_->byKey.begin(), state_->byKey.end(),
                              [&](const auto& entry) { return entry.second.request.get() == &request; });
    if (found == state_->byKey.end()) return;
    const std::string key = found->first;
    // Waiters are moved out and the entry is erased before any callback runs, so a callback that
    // fetches the same key starts a new request.
    std::vector<Done> waiting = std::move(found->second.waiting);
    state_->byKey.erase(found);

    std::shared_ptr<const std::string> bytes;
    if (request.succeeded()) {
        bytes = std::make_shared<const std::string>(request.responseData());
        KeyFileCache::shared().set(key, *bytes);
    } else {
        KeyFileCache::shared().remove(key);
    }
    for (Done& done : waiting) done(bytes);
}
