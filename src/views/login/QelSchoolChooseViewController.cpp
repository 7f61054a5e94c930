#include "views/login/QelSchoolChooseViewController.h"

using namespace platform;

const ClassInfo& QelSchoolChooseViewController::classInfo()
{
    static const ClassInfo info("QelSchoolChooseViewController", &ViewController::classInfo(), {});
    return info;
}
