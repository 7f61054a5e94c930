#pragma once

#include "platform/base/Value.h"

#include <string>

// One classroom of the chooser's lists, from one reply row. `ID` stays as the reply gives it
// (text or number); it reaches the next request as its text.
class DictClassroom {
public:
    DictClassroom() = default;
    explicit DictClassroom(const platform::Value& row) : ID(row["id"]), name(row["name"].toText()) {}
    static DictClassroom classWithDict(const platform::Value& row) { return DictClassroom(row); }

    platform::Value ID;
    std::string name;
};
