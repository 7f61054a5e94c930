#include "messaging/StudentListView.h"

using namespace platform;

const ClassInfo& StudentListView::classInfo()
{
    static const ClassInfo info("StudentListView", &ContactListView::classInfo());
    return info;
}
