#pragma once

#include "campus/ChooseListBoard.h"
#include "campus/ChooseViewControllerDeledate.h"
#include "campus/DictBuilding.h"

#include <vector>

// The buildings of the chooser, as a box inside it.
class ChooseViewController : public ChooseListBoard {
public:
    ChooseViewController();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDeledate(ChooseViewControllerDeledate* delegate) { delegate_ = platform::WeakRef<ChooseViewControllerDeledate>(delegate); }
    ChooseViewControllerDeledate* deledate() const { return delegate_.get(); }

    // The rows as records; none while unset.
    std::vector<DictBuilding> buildingArray() const;

protected:
    void didChoose(const platform::Value& row) override;

private:
    platform::WeakRef<ChooseViewControllerDeledate> delegate_;
};
