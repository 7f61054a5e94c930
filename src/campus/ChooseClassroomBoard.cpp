/*
 * Makes the last level of the chooser from ChooseListBoard: type 3, the parent id read from the
 * floorId user default, no id stored on a tap, and the tapped row handed to the delegate as a
 * DictClassroom.
 */
#include "campus/ChooseClassroomBoard.h"

using namespace platform;

namespace {

std::vector<DictClassroom> recordsOf(const std::vector<Value>& rows)
{
    std::vector<DictClassroom> records;
    for (const Value& row : rows) records.push_back(DictClassroom(row));
    return records;
}

}  // namespace

ChooseClassroomBoard::ChooseClassroomBoard() : ChooseListBoard(Level{"3", "floorId", nullptr, "class"}) {}

const ClassInfo& ChooseClassroomBoard::classInfo()
{
    static const ClassInfo info("ChooseClassroomBoard", &ChooseListBoard::classInfo());
    return info;
}

std::vector<DictClassroom> ChooseClassroomBoard::classroomArray() const { return rows() ? recordsOf(*rows()) : std::vector<DictClassroom>{}; }

void ChooseClassroomBoard::didChoose(const Value& row)
{
    // The delegate is held weakly; once it is gone a tap does nothing more.
    if (auto* delegate = delegate_.get()) delegate->didSelectRowWithDictClass(DictClassroom(row));
}
