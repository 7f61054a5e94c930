#pragma once

#include <atomic>
#include <cstdint>

struct AVIOContext;

namespace platform {

// The input the look beside playback reads a lesson through: the input the reader opened for its
// address, read and sought through a context of its own that counts the look's requests (its open,
// every seek that moves it and every dropped transfer taken up) and bytes against the look's
// budget, and refuses to read, seek or ask again once the budget is spent. The opened input stays
// the caller's to close.
//
// Used on the look's thread; overBudget may be asked from any.
class LookInput {
public:
    static constexpr int kMostRequests = 160;
    static constexpr int64_t kMostBytes = 64 << 20;

    // Its open counts as the look's first request.
    explicit LookInput(AVIOContext* opened);
    ~LookInput();
    LookInput(const LookInput&) = delete;
    LookInput& operator=(const LookInput&) = delete;

    // Null when it could not be made.
    AVIOContext* context() const { return context_; }
    AVIOContext* opened() const { return opened_; }
    bool overBudget() const { return over_; }
    int requests() const { return requests_; }
    int64_t bytes() const { return bytes_; }

private:
    static int readThunk(void* opaque, uint8_t* buffer, int size);
    static int64_t seekThunk(void* opaque, int64_t offset, int whence);
    bool spend(int requests, int64_t bytes);

    AVIOContext* opened_;
    AVIOContext* context_ = nullptr;
    std::atomic<int> requests_{1};
    std::atomic<int64_t> bytes_{0};
    std::atomic<bool> over_{false};
};

}  // namespace platform
