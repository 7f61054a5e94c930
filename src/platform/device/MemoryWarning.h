#pragma once

namespace platform {

// The platform's low-memory event. Nothing on this machine raises it by itself; tests do,
// and the screens that free memory on it observe the notice.
class MemoryWarning {
public:
    static constexpr const char* kNotice = "ApplicationDidReceiveMemoryWarningNotification";
    // Posts the notice on the shared notice center, on the main loop.
    static void raise();
};

}  // namespace platform
