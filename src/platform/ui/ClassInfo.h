#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Responder;
class UISignal;

using SignalHandler = std::function<void(Responder&, UISignal&)>;

// What a view or screen class reports about itself: its name, its base class and the signal
// handlers it declares. Signal routing and the test dumps read it, so every class that
// declares handlers or may send or receive signals defines its own.
//
// A class declares its handlers in one place, its classInfo() definition:
//
//   const ClassInfo& LoginBoard::classInfo()
//   {
//       static const ClassInfo info("LoginBoard", &BaseBoard::classInfo(), {
//           handler("LoginBoard", &LoginBoard::handleUISignal_LoginBoard),
//           handler("ScreenBoard", &LoginBoard::handleUISignal_ScreenBoard),
//       });
//       return info;
//   }
//
// A handler is keyed by the class whose signals it takes ("LoginBoard"), or by a template
// element ("AppTabbar_iPhone_btn_tab0"). A key declared again by a subclass replaces the
// base's handler for it.
class ClassInfo {
public:
    struct Handler {
        std::string key;
        SignalHandler fn;
    };

    ClassInfo(std::string name, const ClassInfo* base, std::initializer_list<Handler> handlers = {});
    ClassInfo(const ClassInfo&) = delete;
    ClassInfo& operator=(const ClassInfo&) = delete;

    const std::string& name() const { return name_; }
    const ClassInfo* base() const { return base_; }
    // The handler this class or its nearest base declares for key.
    const SignalHandler* findHandler(std::string_view key) const;
    bool isKindOf(std::string_view className) const;
    // Own name first, then each base up to the root.
    std::vector<std::string> chain() const;

private:
    std::string name_;
    const ClassInfo* base_;
    std::vector<Handler> handlers_;
};

// Binds a member handler `void T::method(UISignal&)` to a key.
template <class T>
ClassInfo::Handler handler(std::string key, void (T::*method)(UISignal&))
{
    return {std::move(key), [method](Responder& receiver, UISignal& signal) {
                (static_cast<T&>(receiver).*method)(signal);
            }};
}

}  // namespace platform
