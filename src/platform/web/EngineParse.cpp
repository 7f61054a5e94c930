/*
 * Overrides the parser's gumbo_parse and gumbo_destroy_output. A per-thread stack of offered
 * parses is linked through previous_ as each EngineParse is built and destroyed. gumbo_parse
 * returns an untaken offered parse whose text matches byte for byte. destroy leaves offered parses
 * alone and passes any other parse to the next definition found by dlsym.
 */
#include "platform/web/EngineParse.h"

#include <gumbo.h>

#include <dlfcn.h>

#include <cstring>

namespace platform {

namespace {

// The top of this thread's stack, which is the newest offer.
thread_local EngineParse* offered = nullptr;

}  // namespace

EngineParse::EngineParse(std::string_view text, const GumboInternalOutput* parse)
    : text_(text), parse_(parse), previous_(offered)
{
    offered = this;
}

// This restores the previous top, so offers must end in the reverse order of their creation.
EngineParse::~EngineParse() { offered = previous_; }

const GumboInternalOutput* EngineParse::take(const char* text)
{
    for (EngineParse* offer = offered; offer; offer = offer->previous_) {
        // strlen stops at the first NUL, so a text_ holding a NUL never matches.
        if (!offer->parse_ || offer->taken_ || std::strlen(text) != offer->text_.size() ||
            std::memcmp(text, offer->text_.data(), offer->text_.size()) != 0)
            continue;
        // A second parse of the same text is made fresh.
        offer->taken_ = true;
        return offer->parse_;
    }
    return nullptr;
}

bool EngineParse::isOffered(const GumboInternalOutput* parse)
{
    for (EngineParse* offer = offered; offer; offer = offer->previous_)
        if (parse && offer->parse_ == parse) return true;
    return false;
}

}  // namespace platform

// The parser's plain entry points, which the engine calls (the parser's own are found next).
extern "C" GumboOutput* gumbo_parse(const char* buffer)
{
    // The engine only reads the tree it is given.
    if (const GumboInternalOutput* made = platform::EngineParse::take(buffer)) return const_cast<GumboOutput*>(made);
    // When no offer matches, the page is parsed normally with the default options.
    return gumbo_parse_with_options(&kGumboDefaultOptions, buffer, std::strlen(buffer));
}

extern "C" void gumbo_destroy_output(const GumboOptions* options, GumboOutput* output)
{
    // An offered parse stays its holder's, so it is not freed here.
    if (platform::EngineParse::isOffered(output)) return;
    using Destroy = void (*)(const GumboOptions*, GumboOutput*);
    // RTLD_NEXT looks past this definition for the parser library's own. If there is none, nothing
    // is freed.
    static const auto destroy = reinterpret_cast<Destroy>(::dlsym(RTLD_NEXT, "gumbo_destroy_output"));
    if (destroy) destroy(options, output);
}
