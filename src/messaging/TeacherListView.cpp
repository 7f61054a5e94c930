#include "messaging/TeacherListView.h"

using namespace platform;

const ClassInfo& TeacherListView::classInfo()
{
    static const ClassInfo info("TeacherListView", &ContactListView::classInfo());
    return info;
}
