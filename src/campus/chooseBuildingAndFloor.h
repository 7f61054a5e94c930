#pragma once

#include "campus/chooseBuildingAndFloorDeledate.h"
#include "core/BaseBoard.h"

#include <string>

// The building, floor and classroom chooser. Its view is laid straight on the window by the
// screen-cast flow; confirming a classroom tells the delegate (held weakly) its id.
//
// For now it offers the classroom chosen through selectClassroom and the confirm button; the
// building, floor and classroom lists come with the classrooms feature.
class chooseBuildingAndFloor : public BaseBoard {
public:
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    static std::string SURE();

    void setDeledate(chooseBuildingAndFloorDeledate* delegate);
    chooseBuildingAndFloorDeledate* deledate() const { return delegate_.get(); }

    void selectClassroom(std::string classroomId) { classroomId_ = std::move(classroomId); }
    const std::string& classroomId() const { return classroomId_; }

    void handleUISignal_ScreenBoard(platform::UISignal& signal);
    void handleUISignal_chooseBuildingAndFloor(platform::UISignal& signal);

private:
    void sureBtnClick();

    platform::WeakRef<chooseBuildingAndFloorDeledate> delegate_;
    std::string classroomId_;
};
