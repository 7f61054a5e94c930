#include "messaging/ContactListView.h"

using namespace platform;

const ClassInfo& ContactListView::classInfo()
{
    static const ClassInfo info("ContactListView", &View::classInfo());
    return info;
}

void ContactListView::hideKeyboard()
{
    Responder* focused = Responder::firstResponder();
    auto* view = dynamic_cast<View*>(focused);
    if (view && view->isDescendantOf(this)) focused->resignFirstResponder();
}
