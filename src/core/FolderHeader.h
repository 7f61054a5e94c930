#pragma once

#include "platform/base/Value.h"
#include "platform/ui/View.h"

#include <functional>
#include <memory>

// The header of a folder in a teacher's own list (resources, tests, questions): the folder's
// picture and name on light grey, and an arrow that points down while the folder is open. It
// carries the section as its tag; a tap on it calls back.
class FolderHeader {
public:
    static constexpr double kHeight = 44;

    static std::shared_ptr<platform::View> make(double width, int section, const platform::Value& folder,
                                                platform::ContentMode iconMode, std::function<void()> tapped);
};
