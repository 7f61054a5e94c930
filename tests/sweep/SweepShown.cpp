/*
 * Builds the expectations a sweep row gives for a handled fault and checks them against what the
 * screen shows. The factories pair a kind with the text to look for, and standard() and
 * alertOnFailureOnly() choose one from the fault by asking, in a fixed order, whether it fails the
 * request, reads as success, or carries a given status. verify() reads the top alert and the
 * current tip when it is called, records a gtest failure for each mismatch, and then runs every
 * check added with also(). description() supplies the wording of those failure messages.
 */
#include "sweep/SweepShown.h"

#include "sweep/FaultyReplies.h"

#include "core/ReplyHandler.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/ToastCenter.h"

#include <gtest/gtest.h>

using platform::AlertView;
using platform::HudToast;
using platform::ToastCenter;

namespace {

// The toast center is asked before the HUD toast, so when both show only its text is compared; an
// empty string stands for no tip.
std::string shownTip()
{
    if (ToastCenter::shared().isShowing()) return ToastCenter::shared().text();
    if (HudToast::shared().isShowing()) return HudToast::shared().text();
    return {};
}

// Quotes title and message for failure messages, or gives "none" when no alert is up.
std::string shownAlert()
{
    AlertView* alert = AlertView::topAlert();
    return alert ? "\"" + alert->title() + "\" \"" + alert->message() + "\"" : std::string("none");
}

}  // namespace

SweepShown::SweepShown(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

SweepShown SweepShown::networkAlert() { return SweepShown(Kind::NetworkAlert, ReplyHandler::kNetworkAlert); }
SweepShown SweepShown::alert(std::string message) { return SweepShown(Kind::Alert, std::move(message)); }
SweepShown SweepShown::errorTip() { return SweepShown(Kind::Tip, FaultyReplies::kErrorMessage); }
SweepShown SweepShown::tip(std::string text) { return SweepShown(Kind::Tip, std::move(text)); }
SweepShown SweepShown::nothing() { return SweepShown(Kind::Nothing, {}); }
SweepShown SweepShown::anything() { return SweepShown(Kind::Anything, {}); }
// The same expectation as nothing(): no fault is consulted, so every failure must leave the screen
// without alert or tip.
SweepShown SweepShown::silent() { return nothing(); }

// The order settles overlapping cases: a fault that fails the request gives the network alert
// before success is considered. Example: Status110 with passes110 false falls through every test
// and gives errorTip().
SweepShown SweepShown::standard(SweepFault fault, bool passes110, SweepShown onSuccess)
{
    if (sweepFaultFailsTheRequest(fault)) return networkAlert();
    if (sweepFaultReadsAsSuccess(fault)) return onSuccess;
    if (fault == SweepFault::Status2) return nothing();
    if (fault == SweepFault::Status110 && passes110) return nothing();
    return errorTip();
}

// Unlike standard(), a failure status other than 2 shows nothing rather than the `ERRMSG` tip.
SweepShown SweepShown::alertOnFailureOnly(SweepFault fault, SweepShown onStatus2, SweepShown onSuccess)
{
    if (sweepFaultFailsTheRequest(fault)) return networkAlert();
    if (sweepFaultReadsAsSuccess(fault)) return onSuccess;
    if (fault == SweepFault::Status2) return onStatus2;
    return nothing();
}

// Returns *this so checks chain on a factory's result; they run in the order added.
SweepShown& SweepShown::also(std::string what, std::function<bool()> holds)
{
    checks_.emplace_back(std::move(what), std::move(holds));
    return *this;
}

std::string SweepShown::description() const
{
    switch (kind_) {
    case Kind::NetworkAlert:
    case Kind::Alert: return "the alert \"" + text_ + "\"";
    case Kind::Tip: return "the tip \"" + text_ + "\"";
    case Kind::Nothing: return "neither an alert nor a tip";
    case Kind::Anything: return "whatever the screen shows";
    }
    // Reached only for a kind outside the enumerators.
    return {};
}

void SweepShown::verify() const
{
    AlertView* alert = AlertView::topAlert();
    std::string tip = shownTip();
    switch (kind_) {
    case Kind::NetworkAlert:
    case Kind::Alert:
        // Only the message is compared with text_, never the title, which is why both alert kinds
        // share this case.
        EXPECT_TRUE(alert && alert->message() == text_) << "expected " << description() << ", shown: alert "
                                                        << shownAlert() << ", tip \"" << tip << "\"";
        break;
    case Kind::Tip:
        EXPECT_EQ(tip, text_) << "expected " << description() << " (alert shown: " << shownAlert() << ")";
        break;
    case Kind::Nothing:
        // Nothing needs both no top alert and an empty tip.
        EXPECT_EQ(alert, nullptr) << "expected " << description() << ", shown: alert " << shownAlert();
        EXPECT_EQ(tip, "") << "expected " << description();
        break;
    // No check of its own: only the also() checks below apply.
    case Kind::Anything: break;
    }
    for (const auto& [what, holds] : checks_) EXPECT_TRUE(holds()) << what;
}
