#pragma once

#include "platform/base/Value.h"

#include <string>

// One building of the chooser's lists, from one reply row. `ID` stays as the reply gives it
// (text or number); it reaches the next request as its text.
class DictBuilding {
public:
    DictBuilding() = default;
    explicit DictBuilding(const platform::Value& row) : ID(row["id"]), name(row["name"].toText()) {}
    static DictBuilding buildingWithDict(const platform::Value& row) { return DictBuilding(row); }

    platform::Value ID;
    std::string name;
};
