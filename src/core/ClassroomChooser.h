#pragma once

class chooseBuildingAndFloorDeledate;

// What the screen cast asks of its classroom chooser, a screen made by identifier: the
// delegate told the classroom confirmed.
class ClassroomChooser {
public:
    virtual ~ClassroomChooser() = default;
    virtual void setDeledate(chooseBuildingAndFloorDeledate* delegate) = 0;
    virtual chooseBuildingAndFloorDeledate* deledate() const = 0;
};
