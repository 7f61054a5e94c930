#pragma once

#include "platform/net/RequestOwner.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

// Voice clips fetched off the run loop into the key-file cache. One fetch a key at a time:
// whoever asks for a key while its fetch is out waits for that one. Only a whole clip is
// kept; a failed fetch removes the key, so that the next ask fetches again.
class VoiceClipFetch : public platform::RequestOwner {
public:
    // The clip's bytes, or null when the fetch failed; on the run loop, on a later pass.
    using Done = std::function<void(std::shared_ptr<const std::string> bytes)>;

    static VoiceClipFetch& shared();
    ~VoiceClipFetch() override;

    void fetch(const std::string& url, const std::string& key, Done done);
    // Fetches out now (those a reset of the run loop left behind are not counted).
    size_t underWay();

    void handleRequest(platform::FormRequest& request) override;

private:
    VoiceClipFetch();
    // Forgets the fetches a reset of the run loop left behind: their replies never come.
    void dropStale();

    struct State;
    std::unique_ptr<State> state_;
};
