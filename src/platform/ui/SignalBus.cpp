/*
 * Dispatches a UISignal along a route of responders. The route is the start view and its
 * superviews up to the first that is a navigation bar showing a controller or is owned by a
 * controller; that controller comes last. A start that is not a view is the only receiver. Each
 * receiver in turn is searched for the keys from handlerKeys in order, and the first handler found
 * is marked on the signal, run, and ends the dispatch. A set observer sees the signal after it is
 * handled or after no receiver took it.
 */
#include "platform/ui/SignalBus.h"

#include "platform/ui/NaviBar.h"

#include "platform/base/Log.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <algorithm>
#include <memory>

namespace platform {

namespace {
// One observer for all dispatches; empty until setObserver is called.
SignalBus::Observer gObserver;

// The receivers of a signal starting at `start`, each kept alive for the dispatch when it is
// a shared object (a handler may well remove the view that sent the signal).
struct Route {
    std::vector<Responder*> receivers;
    std::vector<std::shared_ptr<Responder>> keep;

    void add(Responder* r)
    {
        receivers.push_back(r);
        // Only responders owned by a shared_ptr can be kept alive; others are just listed.
        if (auto shared = r->weak_from_this().lock()) keep.push_back(std::move(shared));
    }
};

Route routeFrom(Responder* start)
{
    Route route;
    if (auto* view = dynamic_cast<View*>(start)) {
        for (View* v = view; v; v = v->superview()) {
            route.add(v);
            // A control a screen lays on its stack's navigation bar ("完成") speaks for that screen.
            if (auto* bar = dynamic_cast<NaviBar*>(v); bar && bar->shownController()) {
                route.add(bar->shownController());
                break;
            }
            if (auto* controller = v->viewController()) {
                route.add(controller);
                break;
            }
        }
    } else if (start) {
        route.add(start);
    }
    return route;
}
}  // namespace

std::vector<std::string> SignalBus::handlerKeys(const UISignal& signal)
{
    std::vector<std::string> keys;
    if (!signal.declaringClass().empty()) {
        // Example: declaring class "Cell" and short name "TAP" give "Cell_TAP", then "Cell", then
        // the source's class chain with duplicates skipped.
        keys.push_back(signal.declaringClass() + "_" + signal.shortName());
        keys.push_back(signal.declaringClass());
    }
    if (auto* source = signal.source())
        for (auto& name : source->info().chain())
            if (std::find(keys.begin(), keys.end(), name) == keys.end()) keys.push_back(name);
    return keys;
}

bool SignalBus::send(UISignal& signal) { return sendFrom(signal.source(), signal); }

bool SignalBus::sendFrom(Responder* start, UISignal& signal)
{
    // Keeps the source alive while handlers run.
    auto keepSource = signal.source() ? signal.source()->weak_from_this().lock() : nullptr;
    Route route = routeFrom(start);
    std::vector<std::string> keys = handlerKeys(signal);
    for (Responder* receiver : route.receivers) {
        for (const auto& key : keys) {
            const SignalHandler* handler = receiver->info().findHandler(key);
            if (!handler) continue;
            // Marked before the call, so the handler already sees who took the signal; only this
            // one handler runs.
            signal.markHandled(receiver, key);
            (*handler)(*receiver, signal);
            if (gObserver) gObserver(signal);
            return true;
        }
    }
    debugLog("signal %s not handled\n", signal.name().c_str());
    if (gObserver) gObserver(signal);
    return false;
}

void SignalBus::setObserver(Observer observer) { gObserver = std::move(observer); }

}  // namespace platform
