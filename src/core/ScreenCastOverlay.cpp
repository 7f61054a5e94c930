/*
 * Finds the overlay through the application's delegate and keeps the cast button above the
 * window's later subviews.
 */
#include "core/ScreenCastOverlay.h"

#include "core/SingalLetonButton.h"
#include "platform/device/Application.h"
#include "platform/ui/Window.h"

using namespace platform;

// dynamic_cast yields nullptr when the delegate is of another type.
ScreenCastOverlay* ScreenCastOverlay::shared() { return dynamic_cast<ScreenCastOverlay*>(Application::shared().delegate()); }

void ScreenCastOverlay::bringCastButtonToFront()
{
    // The button is raised only when it sits directly on this window.
    if (btn_ && window_ && btn_->superview() == window_.get()) window_->bringSubviewToFront(btn_.get());
}
