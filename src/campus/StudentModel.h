#pragma once

#include "platform/base/Value.h"

#include <string>

// One roll-call row as the sign-assistant screen reads it, texts copied from the row.
struct StudentModel {
    std::string name;
    std::string imageUrl;
    std::string courseSchedId;
    std::string stuId;

    static StudentModel fromRow(const platform::Value& row)
    {
        return {row["stuName"].toText(), row["stuPicUrl"].toText(), row["courseSchedId"].toText(),
                row["stuId"].toText()};
    }
};
