#pragma once

#include <memory>

namespace platform {
class TableViewCell;
}

// The two prototype rows of the school colleagues list in "Main": a school's header
// ("school_section": 9527 the school's picture, 9528 its name, 9529 the arrow) and a teacher
// ("teacher_cell": 9527 the avatar, 9528 the name, 9529 the not-yet-a-colleague mark).
class WorkMatePrototypes {
public:
    static constexpr int kPictureTag = 9527, kNameTag = 9528, kMarkTag = 9529;
    static constexpr double kHeight = 60;

    static std::shared_ptr<platform::TableViewCell> schoolSection();
    static std::shared_ptr<platform::TableViewCell> teacherCell();
};
