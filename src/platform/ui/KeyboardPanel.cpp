/*
 * Manages one lazily made window that stands where the keyboard is, at a fixed level. follow()
 * shows it at the keyboard's frame or hides it.
 */
#include "platform/ui/KeyboardPanel.h"

#include "platform/ui/MainScreen.h"
#include "platform/ui/Window.h"

#include <memory>

namespace platform {

namespace {
Window& panelWindow()
{
    static std::shared_ptr<Window> window;
    // The window is built on first use with an empty frame; follow() sizes it.
    if (!window) {
        window = std::make_shared<Window>(Rect{});
        window->setWindowLevel(KeyboardPanel::kLevel);
        window->setBackgroundColor(Color::rgb(209, 212, 217));
    }
    return *window;
}
}  // namespace

void KeyboardPanel::follow(Rect keyboardFrame)
{
    // A frame starting at or below the screen's bottom, such as the hidden frame (y equals the
    // screen height), hides the panel instead.
    if (keyboardFrame.y >= MainScreen::height()) return hide();
    Window& window = panelWindow();
    window.setFrame(keyboardFrame);
    window.setHidden(false);
}

void KeyboardPanel::hide() { panelWindow().setHidden(true); }

Window* KeyboardPanel::shown()
{
    Window& window = panelWindow();
    return window.isHidden() ? nullptr : &window;
}

}  // namespace platform
