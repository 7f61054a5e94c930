#pragma once

#include "platform/base/Value.h"

#include <string>
#include <string_view>

namespace platform {

class Responder;
class View;

// "signal.<Class>.<NAME>", the name every signal carries.
std::string signalName(std::string_view className, std::string_view name);

// A named event with the responder that sent it and an object. A signal lives for one
// dispatch: keep the object, not the signal, when something must outlast it.
class UISignal {
public:
    UISignal(std::string name, Responder* source, Value object = Value());

    const std::string& name() const { return name_; }
    bool is(std::string_view name) const { return name_ == name; }
    // The class part and the name part of "signal.<Class>.<NAME>" (the whole name and empty
    // class for names of another form).
    const std::string& declaringClass() const { return declaringClass_; }
    const std::string& shortName() const { return shortName_; }

    Responder* source() const { return source_; }
    View* sourceView() const;
    const Value& object() const { return object_; }

    // Set by the bus: who took the signal and under which handler key.
    bool isHandled() const { return receiver_ != nullptr; }
    Responder* receiver() const { return receiver_; }
    const std::string& handlerKey() const { return handlerKey_; }
    void markHandled(Responder* receiver, std::string key);

    // A handler may answer the sender through this.
    Value returnValue;

private:
    std::string name_;
    std::string declaringClass_;
    std::string shortName_;
    Responder* source_;
    Value object_;
    Responder* receiver_ = nullptr;
    std::string handlerKey_;
};

}  // namespace platform
