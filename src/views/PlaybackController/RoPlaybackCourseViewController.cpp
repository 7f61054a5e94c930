#include "views/PlaybackController/RoPlaybackCourseViewController.h"

#include "core/BaseButton.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& RoPlaybackCourseViewController::classInfo()
{
    static const ClassInfo info("RoPlaybackCourseViewController", &ViewController::classInfo());
    return info;
}

void RoPlaybackCourseViewController::viewDidLoad()
{
    view()->setBackgroundColor(Color::black());
    auto back = BaseButton::initBaseBtn(Image::named("navi_back"), nullptr);
    back->setFrame({0, 20, 44, 44});
    back->addAction(TouchUpInside, [this](Control&) { dismiss(true); });
    view()->addSubview(back);
}
