#pragma once

#include "platform/base/Value.h"

#include <initializer_list>
#include <string>
#include <string_view>

// A display format whose "%@" take the values' text forms in turn ("(null)" for a missing
// value, as the servers' texts have always been shown) and whose "%%" is one per-cent sign.
//
//   stringWithFormat("正确率%@%%", {record["rightRatio"]})   // "正确率50%"
std::string stringWithFormat(std::string_view format, std::initializer_list<platform::Value> values);
