/*
 * Returns the interface's shared state to a fresh start, for tests. Touch state is cleared first,
 * then toasts, alerts and the overlay window. After that come focus and keyboard, then tabs and
 * screen, the status bar and the navigation bar look.
 */
#include "platform/ui/UiReset.h"

#include "platform/base/UrlOpener.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/HudToast.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/MainScreen.h"
#include "platform/ui/NaviBar.h"
#include "platform/ui/TabRouter.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UserInput.h"
#include "platform/ui/Window.h"

namespace platform {

void resetInterfaceState()
{
    Window::resetLayoutPass();
    // Drops any finger still down and cancels a pending single-tap timer.
    UserInput::reset();
    ToastCenter::shared().dismiss();
    HudToast::shared().hide();
    AlertView::dismissAll();
    Window* overlay = Window::overlayWindow();
    overlay->removeAllSubviews();
    overlay->setHidden(true);
    // Focus is given up before Keyboard::reset runs.
    if (auto* first = Responder::firstResponder()) first->resignFirstResponder();
    Keyboard::reset();
    TabRouter::shared().reset();
    MainScreen::reset();
    StatusBar::setHidden(false);
    // Assigning a default-constructed Look restores every appearance field at once.
    NaviBar::appearance() = NaviBar::Look{};
    UrlOpener::setFailureReporter(nullptr);
    View::takeScreenDamage();
}

}  // namespace platform
