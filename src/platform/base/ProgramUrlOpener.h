#pragma once

#include "platform/base/UrlOpener.h"

namespace platform {

// Opens addresses with the program that AppSettings::urlOpener names, started directly (no
// shell) with the address as its one argument. It runs on its own; its exit is collected off
// the run loop, and a failing exit status is reported as a program that could not start.
class ProgramUrlOpener : public UrlOpener {
protected:
    bool launch(const std::string& url) override;
};

}  // namespace platform
