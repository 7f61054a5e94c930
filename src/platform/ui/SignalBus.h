#pragma once

#include <functional>
#include <string>
#include <vector>

namespace platform {

class Responder;
class UISignal;

// Routes signals. A signal is offered to the view that sent it, then to each enclosing view,
// then to the controller owning the outermost of them, and there it stops; the first receiver
// with a handler takes it. On each receiver the handler is chosen by, in order: the signal's
// own key "<Class>_<NAME>" (the elements of templated views), the class named in the signal,
// the sender's class and then each of its base classes.
class SignalBus {
public:
    // From the signal's source. Returns whether a handler took it.
    static bool send(UISignal& signal);
    // From another responder: alerts and sheets send for the view or screen they were shown
    // for; a screen sends to itself.
    static bool sendFrom(Responder* start, UISignal& signal);

    // The handler keys tried on each receiver, in order.
    static std::vector<std::string> handlerKeys(const UISignal& signal);

    // Sees every signal taken or dropped (receiver nullptr); for tests and debugging.
    using Observer = std::function<void(const UISignal& signal)>;
    static void setObserver(Observer observer);
};

}  // namespace platform
