/*
 * Makes the middle level of the chooser: type 2, the parent id read from the buldingId user
 * default, and the tapped floor's id stored under floorId, where the classroom list reads it.
 */
#include "campus/ChooseFloorBoard.h"

using namespace platform;

namespace {

std::vector<DictFloor> floorRecordsOf(const std::vector<Value>& rows)
{
    std::vector<DictFloor> records;
    for (const Value& row : rows) records.push_back(DictFloor(row));
    return records;
}

}  // namespace

ChooseFloorBoard::ChooseFloorBoard() : ChooseListBoard(Level{"2", "buldingId", "floorId", "floor"}) {}

const ClassInfo& ChooseFloorBoard::classInfo()
{
    static const ClassInfo info("ChooseFloorBoard", &ChooseListBoard::classInfo());
    return info;
}

std::vector<DictFloor> ChooseFloorBoard::floorArray() const { return rows() ? floorRecordsOf(*rows()) : std::vector<DictFloor>{}; }

void ChooseFloorBoard::didChoose(const Value& row)
{
    // Runs after the id is stored, so the delegate may open the classroom list at once.
    if (auto* delegate = delegate_.get()) delegate->didSelectRowWithDictFloor(DictFloor(row));
}
