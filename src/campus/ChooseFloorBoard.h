#pragma once

#include "campus/ChooseListBoard.h"
#include "campus/ChooseFloorBoardDeledate.h"
#include "campus/DictFloor.h"

#include <vector>

// The floors of the chooser, as a box inside it.
class ChooseFloorBoard : public ChooseListBoard {
public:
    ChooseFloorBoard();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDeledate(ChooseFloorBoardDeledate* delegate) { delegate_ = platform::WeakRef<ChooseFloorBoardDeledate>(delegate); }
    ChooseFloorBoardDeledate* deledate() const { return delegate_.get(); }

    // The rows as records; none while unset.
    std::vector<DictFloor> floorArray() const;

protected:
    void didChoose(const platform::Value& row) override;

private:
    platform::WeakRef<ChooseFloorBoardDeledate> delegate_;
};
