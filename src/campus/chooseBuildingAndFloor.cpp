#include "campus/chooseBuildingAndFloor.h"

#include "platform/ui/SignalButton.h"
#include "platform/ui/ToastCenter.h"
#include "platform/ui/UISignal.h"
#include "platform/ui/View.h"

using namespace platform;

const ClassInfo& chooseBuildingAndFloor::classInfo()
{
    static const ClassInfo info("chooseBuildingAndFloor", &BaseBoard::classInfo(),
                                {
                                    handler("ScreenBoard", &chooseBuildingAndFloor::handleUISignal_ScreenBoard),
                                    handler("chooseBuildingAndFloor",
                                            &chooseBuildingAndFloor::handleUISignal_chooseBuildingAndFloor),
                                });
    return info;
}

std::string chooseBuildingAndFloor::SURE() { return signalName("chooseBuildingAndFloor", "SURE"); }

void chooseBuildingAndFloor::setDeledate(chooseBuildingAndFloorDeledate* delegate)
{
    delegate_ = WeakRef<chooseBuildingAndFloorDeledate>(delegate);
}

void chooseBuildingAndFloor::handleUISignal_ScreenBoard(UISignal& signal)
{
    BaseBoard::handleUISignal_ScreenBoard(signal);
    if (!signal.is(CREATE_VIEWS())) return;
    auto sure = std::make_shared<SignalButton>(Rect{80, 270, 100, 36});
    sure->setTitle("确定");
    sure->setTitleColor(Color::white());
    sure->setBackgroundColor(Color::hex(0x19A543));
    sure->setSignal(SURE());
    view()->addSubview(sure);
}

void chooseBuildingAndFloor::handleUISignal_chooseBuildingAndFloor(UISignal& signal)
{
    if (signal.is(SURE())) sureBtnClick();
}

void chooseBuildingAndFloor::sureBtnClick()
{
    if (classroomId_.empty()) {
        ToastCenter::shared().showMessage("请选择教室");
        return;
    }
    if (auto* delegate = delegate_.get()) delegate->sureBtnClickWithClassroomId(classroomId_);
}
