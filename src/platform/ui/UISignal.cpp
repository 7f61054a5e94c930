/*
 * Builds and parses signal names of the form "signal.<Class>.<NAME>". A UISignal carries its
 * source, its object and a return value. The bus records who handled it through markHandled.
 */
#include "platform/ui/UISignal.h"

#include "platform/ui/View.h"

namespace platform {

std::string signalName(std::string_view className, std::string_view name)
{
    // Example: ("Button", "TAP") gives "signal.Button.TAP".
    std::string text = "signal.";
    text.append(className);
    text.push_back('.');
    text.append(name);
    return text;
}

UISignal::UISignal(std::string name, Responder* source, Value object)
    : name_(std::move(name)), source_(source), object_(std::move(object))
{
    constexpr std::string_view prefix = "signal.";
    std::string_view rest(name_);
    if (rest.starts_with(prefix)) {
        rest.remove_prefix(prefix.size());
        // The first dot after the prefix splits the name, so "signal.A.B.C" yields class "A" and
        // short name "B.C".
        size_t dot = rest.find('.');
        if (dot != std::string_view::npos) {
            declaringClass_ = std::string(rest.substr(0, dot));
            shortName_ = std::string(rest.substr(dot + 1));
            return;
        }
    }
    shortName_ = name_;
}

// Null when the source is not a View.
View* UISignal::sourceView() const { return dynamic_cast<View*>(source_); }

void UISignal::markHandled(Responder* receiver, std::string key)
{
    receiver_ = receiver;
    handlerKey_ = std::move(key);
}

}  // namespace platform
