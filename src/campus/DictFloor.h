#pragma once

#include "platform/base/Value.h"

#include <string>

// One floor of the chooser's lists, from one reply row. `ID` stays as the reply gives it
// (text or number); it reaches the next request as its text.
class DictFloor {
public:
    DictFloor() = default;
    explicit DictFloor(const platform::Value& row) : ID(row["id"]), name(row["name"].toText()) {}
    static DictFloor floorWithDict(const platform::Value& row) { return DictFloor(row); }

    platform::Value ID;
    std::string name;
};
