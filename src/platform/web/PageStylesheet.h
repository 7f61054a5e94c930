#pragma once

#include <memory>
#include <string>

namespace platform {

// One stylesheet of a page, shared by every build of the page instead of copied (a page may
// hold megabytes of them). A sheet as fetched is read in its declared charset when the engine
// first wants its text, on the engine's thread, once; its bytes go then. Safe from any thread.
class PageStylesheet {
public:
    // Text already in UTF-8 (none: a sheet that could not be had, skipped).
    PageStylesheet(std::string utf8 = {});
    PageStylesheet(const char* utf8) : PageStylesheet(std::string(utf8)) {}
    // A sheet's bytes as they came, with the reply's Content-Type.
    static PageStylesheet fetched(std::string bytes, std::string contentType);

    // The sheet in UTF-8.
    const std::string& text() const;

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
