#include "campus/PersonalCenterViewController.h"

#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& PersonalCenterViewController::classInfo()
{
    static const ClassInfo info("PersonalCenterViewController", &ViewController::classInfo());
    return info;
}

void PersonalCenterViewController::viewDidLoad()
{
    setTitle("个人中心");
    view()->setBackgroundColor(Color::white());
}
