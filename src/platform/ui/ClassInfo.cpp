/*
 * Walks a class's ClassInfo records through their base pointers, from the class itself up to the
 * root, to look up handlers, test for a class name and list the chain of names.
 */
#include "platform/ui/ClassInfo.h"

namespace platform {

ClassInfo::ClassInfo(std::string name, const ClassInfo* base, std::initializer_list<Handler> handlers)
    : name_(std::move(name)), base_(base), handlers_(handlers)
{
}

const SignalHandler* ClassInfo::findHandler(std::string_view key) const
{
    // The first match wins, so a subclass's key hides the same key in its bases, and within one
    // class an earlier entry hides a later one with the same key.
    for (const ClassInfo* info = this; info; info = info->base_)
        for (const auto& h : info->handlers_)
            if (h.key == key) return &h.fn;
    return nullptr;
}

bool ClassInfo::isKindOf(std::string_view className) const
{
    for (const ClassInfo* info = this; info; info = info->base_)
        if (info->name_ == className) return true;
    return false;
}

std::vector<std::string> ClassInfo::chain() const
{
    std::vector<std::string> names;
    for (const ClassInfo* info = this; info; info = info->base_) names.push_back(info->name_);
    return names;
}

}  // namespace platform
