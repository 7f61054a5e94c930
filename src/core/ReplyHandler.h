#pragma once

#include "core/ReplyEnvelope.h"

#include <string>

namespace platform {
class FormRequest;
}

// The standard handling of a school server reply, called by a screen from its handleRequest:
//
//   auto reply = ReplyHandler::handle(request, kRules);
//   if (reply.outcome == ReplyHandler::Outcome::Success) { dispatch on reply.tag ... }
//
// It dismisses the tip, shows the network alert on a transport failure and the server's
// `ERRMSG` as a tip on a failure status; what remains for the screen (the data of a success,
// its own no-data notice) comes back as the outcome. A screen departs from it through its
// rules, or by handling a case itself with the pieces below.
class ReplyHandler {
public:
    static constexpr const char* kNetworkAlert = "网络不给力，请检查网络";

    enum class Outcome {
        Pending,           // an intermediate state: nothing to do
        TransportFailed,   // failed or timed out (the alert is up unless the rules say otherwise)
        Success,           // `STATUS` 0: dispatch on the tag and use `result`
        NoData,            // `STATUS` 2: the screen's own notice, or nothing
        PassedOver,        // 110 on an account screen: ends in silence
        ServerFailed,      // any other status (the tip is up unless the rules say otherwise)
    };

    struct Rules {
        enum class OnTransportFailure { Alert, DismissTipOnly };
        enum class Pass110 { Never, Status, ErrorCode, StatusOrErrorCode };
        enum class FailureTip { Failure, Message, None };

        OnTransportFailure transportFailure = OnTransportFailure::Alert;
        Pass110 pass110 = Pass110::Never;
        FailureTip failureTip = FailureTip::Failure;
    };

    struct Reply {
        Outcome outcome = Outcome::Pending;
        int tag = 0;
        ReplyEnvelope envelope;
        bool succeeded() const { return outcome == Outcome::Success; }
    };

    static Reply handle(const platform::FormRequest& request);
    static Reply handle(const platform::FormRequest& request, const Rules& rules);

    // The pieces, for the cases a screen handles its own way.
    // The network alert, "网络不给力，请检查网络" with "确定", after dismissing any tip.
    static void showNetworkAlert();
    static void dismissTip();
    static void showTip(Rules::FailureTip kind, const std::string& text);
    // Whether the account screens' rule passes over this reply in silence.
    static bool passesOver(const ReplyEnvelope& envelope, Rules::Pass110 rule);
};
