#pragma once

class DictBuilding;

// Told of the building tapped in the chooser's building list.
class ChooseViewControllerDeledate {
public:
    virtual ~ChooseViewControllerDeledate() = default;
    virtual void didSelectRowWithDict(const DictBuilding&) {}
};
