#pragma once

class DictFloor;

// Told of the floor tapped in the chooser's floor list.
class ChooseFloorBoardDeledate {
public:
    virtual ~ChooseFloorBoardDeledate() = default;
    virtual void didSelectRowWithDictFloor(const DictFloor&) {}
};
