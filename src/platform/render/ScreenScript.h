#pragma once

#include "platform/gfx/Geometry.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One step of a screen script.
struct ScriptStep {
    enum class Kind { TapText, TapPoint, Drag, Hold, Type, Return, Delete, Wait, WaitForText, WaitForTextAt, WaitForGone, WaitForClass, WaitForClassGone, WaitForStateAt, WaitForReplies, WaitForStill, Snapshot, Signal };
    Kind kind = Kind::Wait;
    std::string text;      // TapText, WaitForText(At): the text shown; WaitForClass(Gone): the class; WaitForStateAt: the state's word; Type: the keys; Snapshot: the picture's name
    Point point;           // TapPoint, Hold, WaitForTextAt, WaitForStateAt, and where a Drag starts
    Point to;              // where a Drag ends
    double seconds = 0;    // Wait, Hold
    int count = 1;         // Delete: how many characters
    double waitSeconds = 0; // a step that waits for the screen: how long at most (0: the player's usual 15 s)
    int line = 0;          // in the script file, for messages

    // Whether the step looks at the screen again until it is as the step needs, or its wait is over.
    bool waitsForScreen() const;
};

// A small line-based script of what a user does, for machines without a display. One step a
// line; blank lines and lines starting with "#" are skipped; points are in screen points:
//
//   tap 身份验证          a tap on the shown view with this text
//   tap 187,234          a tap at a screen point
//   drag 160,400 160,200 a finger pressed at the first point, moved to the second, lifted
//   hold 187,223 2       a finger pressed at the point, lifted there when the seconds passed
//                        (a tap, drag or hold first waits until nothing moves, as a picture does)
//   type 张三             keys into the focused text field
//   return               the return key
//   delete [N]           N backspaces (1 when not given)
//   wait 1.5             time passes, in seconds
//   wait-for 确认         until a shown view has the text
//   wait-for-at 160,400 大学英语
//                        until a shown view with the text lies at the point (a state shown by
//                        where things are, such as the day a timetable shows)
//   wait-for-gone 提交中   until no shown view has the text
//   wait-for-class NaviBar, wait-for-class-gone NaviBar
//                        until a shown view is of the class (or a subclass), or none is: what
//                        shows no text (a bar, a picture placed)
//   wait-for-state 185,476 animating
//                        until a shown view lying at the point has the word in its state
//                        (what a view shows by moving or by its state alone: an icon
//                        animating, a video surface showing a picture)
//   within 120           the next step, one that waits for the screen, waits up to this
//                        many seconds instead of 15 (what load can stretch: media opening)
//   wait-for-replies     until no request of the screens shown is still out
//   wait-for-still       until no move is under way (a screen sliding, a list scrolling itself)
//   snapshot 01-verify   a PNG picture of the screen, NAME.png in the snapshot folder, once
//                        nothing moves, the pictures shown are fetched and decoded, the web pages shown
//                        are built and carets are lit
class ScreenScript {
public:
    // Nothing, and the line and reason in error, when a line is not a step.
    static std::optional<ScreenScript> parse(const std::string& text, std::string* error = nullptr);
    static std::optional<ScreenScript> load(const std::string& path, std::string* error = nullptr);

    const std::vector<ScriptStep>& steps() const { return steps_; }

private:
    std::vector<ScriptStep> steps_;
};

}  // namespace platform
