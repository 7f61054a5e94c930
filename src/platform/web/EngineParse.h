#pragma once

#include <string_view>

struct GumboInternalOutput;

namespace platform {

// The HTML engine parses a page with the parser HtmlBounds checks it with, through the parser's
// plain entry point, which this program defines in the parser's stead (the engine's call finds
// it first). While an EngineParse lives, the engine's parse on this thread of exactly the text it
// names is the parse it holds, made before: a page the check kept as it came is parsed once. The
// parse stays its owner's (the engine's release of it leaves it be). Other texts are parsed as
// the parser would.
class EngineParse {
public:
    // A null parse offers nothing.
    EngineParse(std::string_view text, const GumboInternalOutput* parse);
    ~EngineParse();
    EngineParse(const EngineParse&) = delete;
    EngineParse& operator=(const EngineParse&) = delete;

    // The parse offered on this thread for the text (NUL-ended), once; or null.
    static const GumboInternalOutput* take(const char* text);
    // Whether the parse is one offered on this thread.
    static bool isOffered(const GumboInternalOutput* parse);

private:
    std::string_view text_;
    const GumboInternalOutput* parse_;
    bool taken_ = false;
    EngineParse* previous_;
};

}  // namespace platform
