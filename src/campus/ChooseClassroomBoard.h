#pragma once

#include "campus/ChooseListBoard.h"
#include "campus/ChooseClassroomBoardDeledate.h"
#include "campus/DictClassroom.h"

#include <vector>

// The classrooms of the chooser, as a box inside it.
class ChooseClassroomBoard : public ChooseListBoard {
public:
    ChooseClassroomBoard();
    static const platform::ClassInfo& classInfo();
    const platform::ClassInfo& info() const override { return classInfo(); }

    void setDeledate(ChooseClassroomBoardDeledate* delegate) { delegate_ = platform::WeakRef<ChooseClassroomBoardDeledate>(delegate); }
    ChooseClassroomBoardDeledate* deledate() const { return delegate_.get(); }

    // The rows as records; none while unset.
    std::vector<DictClassroom> classroomArray() const;

protected:
    void didChoose(const platform::Value& row) override;

private:
    platform::WeakRef<ChooseClassroomBoardDeledate> delegate_;
};
