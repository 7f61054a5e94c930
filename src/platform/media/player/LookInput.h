#pragma once

#include <atomic>
#include <cstdint>

struct AVIOContext;

namespace platform {

// An input the look beside playback reads a lesson through: an input the reader's door opened for
// its address, read and sought through a context of its own that counts the look's requests
// (every seek that moves it and every dropped transfer taken up; its open is counted by whoever
// opens it, before it is made) and bytes against the look's budget, shared by all the inputs the
// look reads at once, and refuses to read, seek or ask again once the budget is spent. The opened
// input stays the caller's to close.
//
// Used on the thread that reads it; the budget and overBudget may be asked from any.
class LookInput {
public:
    static constexpr int kMostRequests = 160;
    static constexpr int64_t kMostBytes = 64 << 20;

    // What the look's inputs spend together: once over, never under again.
    class Budget {
    public:
        // Whether that much more may still be spent.
        bool spend(int requests, int64_t bytes);
        bool over() const { return over_; }
        int requests() const { return requests_; }
        int64_t bytes() const { return bytes_; }

    private:
        std::atomic<int> requests_{0};
        std::atomic<int64_t> bytes_{0};
        std::atomic<bool> over_{false};
    };

    LookInput(AVIOContext* opened, Budget& budget);
    ~LookInput();
    LookInput(const LookInput&) = delete;
    LookInput& operator=(const LookInput&) = delete;

    // Null when it could not be made.
    AVIOContext* context() const { return context_; }
    AVIOContext* opened() const { return opened_; }
    bool overBudget() const { return budget_.over(); }

private:
    static int readThunk(void* opaque, uint8_t* buffer, int size);
    static int64_t seekThunk(void* opaque, int64_t offset, int whence);

    AVIOContext* opened_;
    Budget& budget_;
    AVIOContext* context_ = nullptr;
};

}  // namespace platform
