#pragma once

#include "sweep/SweepFault.h"

#include <functional>
#include <string>
#include <vector>

// What a screen must show once a fault was handled, checked with gtest expectations. Most
// requests share a few kinds: the network alert, the server's `ERRMSG` as a tip, a tip or
// alert of the screen's own, or nothing at all; a row adds checks of its own with also().
class SweepShown {
public:
    // The lists' own notice when the server has nothing (more) to show.
    static constexpr const char* kNoMoreResults = "没有更多查询结果";

    // The alert "网络不给力，请检查网络" (the standard handling of a failed request).
    static SweepShown networkAlert();
    // An alert with this message.
    static SweepShown alert(std::string message);
    // The tip showing the `ERRMSG` the fault carried.
    static SweepShown errorTip();
    // The tip showing this text.
    static SweepShown tip(std::string text);
    // Neither an alert nor a tip.
    static SweepShown nothing();
    // Any alert or tip, or none: only the checks added with also() hold (a success that opens
    // a screen with a loading tip of its own).
    static SweepShown anything();

    // What the standard handling of a reply shows: the network alert for a failed request, the
    // `ERRMSG` as a tip for a failure status (nothing for 110 where it passes over), nothing
    // for `STATUS` 2, and `onSuccess` for the replies that read as `STATUS` 0.
    static SweepShown standard(SweepFault fault, bool passes110, SweepShown onSuccess);
    // The same where the screen shows nothing on any failure (a background request).
    static SweepShown silent();
    // Where a screen never shows `ERRMSG`: the network alert for a failed request, `onStatus2`
    // for `STATUS` 2, nothing for any other status, `onSuccess` for the replies that read as
    // `STATUS` 0.
    static SweepShown alertOnFailureOnly(SweepFault fault, SweepShown onStatus2, SweepShown onSuccess);

    // A further check (what the screen in front is, what a list holds), named for its failure
    // message.
    SweepShown& also(std::string what, std::function<bool()> holds);

    // Records a failure for everything that does not hold.
    void verify() const;
    std::string description() const;

private:
    enum class Kind { NetworkAlert, Alert, Tip, Nothing, Anything };
    Kind kind_ = Kind::Nothing;
    std::string text_;
    std::vector<std::pair<std::string, std::function<bool()>>> checks_;

    SweepShown(Kind kind, std::string text);
};
