#pragma once

#include "core/ReplyEnvelope.h"

#include <string>
#include <string_view>

namespace platform {
class FormRequest;
}

// Reading a school server's reply, the one way every owner of a `ServerRequest` does it.
//
// The rule: a request that failed or timed out, and a reply whose body is not a JSON object
// (an HTML error page, an empty or cut-off body), are both a failed request, never `STATUS` 0;
// only a JSON object is read for its `STATUS`. A file fetched with ServerRequest::download is
// no reply and is not read here.
//
// The standard handling, called by a screen from its handleRequest:
//
//   auto reply = ReplyHandler::handle(request, kRules);
//   if (reply.outcome == ReplyHandler::Outcome::Success) { dispatch on reply.tag ... }
//
// It dismisses the tip, shows the network alert on a failed request and the server's `ERRMSG`
// as a tip on a failure status; what remains for the screen (the data of a success, its own
// no-data notice) comes back as the outcome. A screen departs from it through its rules; an
// owner with failure handling of its own reads the reply with read(), which shows nothing.
// An owner that cleans a body before reading it (line breaks removed, escapes decoded) hands
// the cleaned text to either; what it makes of a body left empty is its own affair.
class ReplyHandler {
public:
    static constexpr const char* kNetworkAlert = "网络不给力，请检查网络";

    enum class Outcome {
        Pending,        // an intermediate state: nothing to do
        Failed,         // failed, timed out, or a body that is not a JSON object (the alert is up
                        // unless the rules say otherwise)
        Success,        // `STATUS` 0: dispatch on the tag and use `result`
        NoData,         // `STATUS` 2: the screen's own notice, or nothing
        PassedOver,     // 110 on an account screen: ends in silence
        ServerFailed,   // any other status (the tip is up unless the rules say otherwise)
    };

    struct Rules {
        enum class OnFailure { Alert, DismissTipOnly };
        enum class Pass110 { Never, Status, ErrorCode, StatusOrErrorCode };
        enum class FailureTip { Failure, Message, None };

        OnFailure failure = OnFailure::Alert;
        Pass110 pass110 = Pass110::Never;
        FailureTip failureTip = FailureTip::Failure;
    };

    struct Reply {
        Outcome outcome = Outcome::Pending;
        int tag = 0;
        // The reply read; empty unless the outcome is one of a JSON object.
        ReplyEnvelope envelope;
        bool succeeded() const { return outcome == Outcome::Success; }
        bool failed() const { return outcome == Outcome::Failed; }
    };

    // The rule alone, with nothing shown: Pending, Failed, Success, NoData or ServerFailed.
    static Reply read(const platform::FormRequest& request);
    static Reply read(const platform::FormRequest& request, std::string_view cleanedText);

    // The rule and the standard handling.
    static Reply handle(const platform::FormRequest& request);
    static Reply handle(const platform::FormRequest& request, const Rules& rules);
    static Reply handle(const platform::FormRequest& request, const Rules& rules, std::string_view cleanedText);

    // The pieces, for the cases a screen handles its own way.
    // The network alert, "网络不给力，请检查网络" with "确定", after dismissing any tip.
    static void showNetworkAlert();
    static void dismissTip();
    static void showTip(Rules::FailureTip kind, const std::string& text);
    // Whether the account screens' rule passes over this reply in silence.
    static bool passesOver(const ReplyEnvelope& envelope, Rules::Pass110 rule);

private:
    // The rule, on the text or, for a reply parsed off the run loop, on its value.
    static Reply read(const platform::FormRequest& request, std::string_view text, const platform::Value* parsed);
    // What the rules show for an outcome; 110 becomes PassedOver where they pass it over.
    static Reply showOutcome(Reply reply, const Rules& rules);
};
