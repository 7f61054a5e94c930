/*
 * A base pane with a white background, registered under View. It holds a weak reference to its
 * board and dismisses the keyboard only when the focus lies inside this pane.
 */
#include "public/PublicPane.h"

#include "public/PublicBoard.h"

using namespace platform;

PublicPane::PublicPane(Rect frame) : View(frame) { setBackgroundColor(Color::white()); }

const ClassInfo& PublicPane::classInfo()
{
    static const ClassInfo info("PublicPane", &View::classInfo());
    return info;
}

void PublicPane::setPublicBoard(PublicBoard* board) { publicBoard_ = board; }

PublicBoard* PublicPane::publicBoard() const { return publicBoard_.get(); }

void PublicPane::hideKeyboard()
{
    auto* focused = dynamic_cast<View*>(Responder::firstResponder());
    // Focus held by a view outside this pane is left alone.
    if (focused && focused->isDescendantOf(this)) focused->resignFirstResponder();
}
