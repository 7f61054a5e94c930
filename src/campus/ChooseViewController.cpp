/*
 * Adapts the generic chooser board to its building level. Rows arrive as untyped values and are
 * wrapped into building records only when asked for. A chosen row is handed on as a record, but
 * only while the delegate is still alive.
 */
#include "campus/ChooseViewController.h"

using namespace platform;

namespace {

std::vector<DictBuilding> buildingRecordsOf(const std::vector<Value>& rows)
{
    std::vector<DictBuilding> records;
    for (const Value& row : rows) records.push_back(DictBuilding(row));
    return records;
}

}  // namespace

ChooseViewController::ChooseViewController() : ChooseListBoard(Level{"1", nullptr, "buldingId", "building"}) {}

const ClassInfo& ChooseViewController::classInfo()
{
    static const ClassInfo info("ChooseViewController", &ChooseListBoard::classInfo());
    return info;
}

// An unset row list gives an empty vector rather than failing.
std::vector<DictBuilding> ChooseViewController::buildingArray() const { return rows() ? buildingRecordsOf(*rows()) : std::vector<DictBuilding>{}; }

void ChooseViewController::didChoose(const Value& row)
{
    if (auto* delegate = delegate_.get()) delegate->didSelectRowWithDict(DictBuilding(row));
}
