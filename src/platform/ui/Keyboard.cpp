/*
 * Tracks whether the on-screen keyboard is up in one shared flag and announces each change through
 * the notice center. The keyboard panel is moved to the same end frame before the notice goes out.
 * Frames come from the main screen's bounds: on a 320x568 screen the shown frame starts at y=352
 * and the hidden one at y=568.
 */
#include "platform/ui/Keyboard.h"

#include "platform/base/NoticeCenter.h"
#include "platform/ui/KeyboardPanel.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

namespace platform {

namespace {
bool gShown = false;

Rect shownFrame()
{
    Rect s = MainScreen::bounds();
    return {0, s.height - Keyboard::kHeight, s.width, Keyboard::kHeight};
}

Rect hiddenFrame()
{
    Rect s = MainScreen::bounds();
    return {0, s.height, s.width, Keyboard::kHeight};
}

Value frameValue(Rect r)
{
    return Value::dict({{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}});
}

// The panel stands where the bars are told the keyboard stands, so the two never disagree.
void post(const char* name, Rect end)
{
    KeyboardPanel::follow(end);
    // The notice has no object; its user info carries the end frame as a dictionary, which
    // endFrame() reads back.
    NoticeCenter::shared().post(name, Value(), Value::dict({{"frameEnd", frameValue(end)}, {"duration", Keyboard::kDuration}}));
}

// While one input hands the first responder to another, the keyboard stays.
bool inputTakingOver()
{
    auto* next = Responder::pendingFirstResponder();
    return next && next->takesKeyboard();
}
}  // namespace

bool Keyboard::isShown() { return gShown; }

Rect Keyboard::frame() { return gShown ? shownFrame() : hiddenFrame(); }

Rect Keyboard::endFrame(const Notice& notice)
{
    const Value& f = notice.userInfo["frameEnd"];
    return {f["x"].toDouble(), f["y"].toDouble(), f["width"].toDouble(), f["height"].toDouble()};
}

double Keyboard::duration(const Notice& notice) { return notice.userInfo["duration"].toDouble(); }

void Keyboard::inputDidBegin()
{
    bool was = gShown;
    gShown = true;
    // Will-show is posted on every begin, so a switch between inputs still announces the frame;
    // did-show follows only on the first.
    post(kWillShowNotification, shownFrame());
    if (!was) post(kDidShowNotification, shownFrame());
}

void Keyboard::inputDidEnd()
{
    // Ending while another input is about to become first responder leaves the keyboard up and
    // posts nothing.
    if (!gShown || inputTakingOver()) return;
    gShown = false;
    post(kWillHideNotification, hiddenFrame());
    post(kDidHideNotification, hiddenFrame());
}

void Keyboard::reset()
{
    // Reset hides the panel without posting any notice.
    gShown = false;
    KeyboardPanel::hide();
}

}  // namespace platform
