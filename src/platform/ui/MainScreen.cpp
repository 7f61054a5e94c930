/*
 * Keeps the screen's bounds, phone flag and status bar state in file-level globals that the static
 * methods read and write, and reset() puts them back to their defaults.
 */
#include "platform/ui/MainScreen.h"

namespace platform {

namespace {
Rect gBounds{0, 0, 320, 568};
bool gPhone = true;
bool gStatusBarHidden = false;
bool gHiddenWanted = false;
bool gHiddenBeforeWish = false;
}  // namespace

Rect MainScreen::bounds() { return gBounds; }
void MainScreen::setBounds(Rect bounds) { gBounds = bounds; }
double MainScreen::scale() { return 2.0; }
bool MainScreen::isPhone() { return gPhone; }
void MainScreen::setPhone(bool phone) { gPhone = phone; }

void MainScreen::reset()
{
    gBounds = {0, 0, 320, 568};
    gPhone = true;
    gStatusBarHidden = false;
    gHiddenWanted = false;
    gHiddenBeforeWish = false;
}

bool StatusBar::isHidden() { return gStatusBarHidden; }
void StatusBar::setHidden(bool hidden, bool) { gStatusBarHidden = hidden; }

bool StatusBar::follow(bool hiddenWanted)
{
    // A repeated wish changes nothing. Wanting the bar hidden first records its state, so dropping
    // the wish restores it. For example, a shown bar hides on follow(true) and reappears on
    // follow(false), each returning true, while a bar already hidden stays hidden.
    if (hiddenWanted == gHiddenWanted) return false;
    gHiddenWanted = hiddenWanted;
    bool was = gStatusBarHidden;
    if (hiddenWanted) gHiddenBeforeWish = gStatusBarHidden;
    gStatusBarHidden = hiddenWanted || gHiddenBeforeWish;
    return was != gStatusBarHidden;
}

Rect StatusBar::frame()
{
    if (gStatusBarHidden) return {};
    return {0, 0, MainScreen::width(), kHeight};
}

}  // namespace platform
