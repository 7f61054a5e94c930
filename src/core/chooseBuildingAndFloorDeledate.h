#pragma once

#include <string>

// What the building, floor and classroom chooser tells its delegate: the classroom confirmed.
class chooseBuildingAndFloorDeledate {
public:
    virtual ~chooseBuildingAndFloorDeledate() = default;
    virtual void sureBtnClickWithClassroomId(const std::string& classroomId) = 0;
};
