#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

class View;

// Finding views the way a user sees them, and the text dump tests print on failure. Only
// views shown on screen count (no hidden or fully transparent view on the way up).
class ViewQuery {
public:
    // Over all shown windows, front to back.
    static View* findText(std::string_view text);
    static View* findClass(std::string_view className);
    static std::vector<View*> allWithText(std::string_view text);
    static std::vector<View*> allOfClass(std::string_view className);

    // Within one tree.
    static View* findText(View& root, std::string_view text);
    static View* findClass(View& root, std::string_view className);
    static std::vector<View*> allOfClass(View& root, std::string_view className);

    // One line per shown view: class, frame in its superview, text, state; indented by depth.
    static std::string dump(const View& root);
    // Every shown window, front to back.
    static std::string dumpScreen();
};

}  // namespace platform
