#include "platform/base/JsonCodec.h"
#include "platform/base/Value.h"

#include <gtest/gtest.h>

using platform::JsonCodec;
using platform::Value;

TEST(ValueSmoke, ParsesAndReads)
{
    Value v = JsonCodec::parse(R"({"a":"12abc","b":1.5})");
    EXPECT_EQ(v["a"].toInt(), 12);
    EXPECT_EQ(v["b"].description(), "1.5");
}
