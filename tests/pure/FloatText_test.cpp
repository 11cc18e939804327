// SPDX-License-Identifier: MIT
// The read-out number format.
#include <gtest/gtest.h>

#include <cmath>

#include "commands/FloatText.h"

namespace {

struct Case {
    double value;
    const char* dot;  // with "." as the separator
};

TEST(FloatText, GeneralFormatTable)
{
    const Case cases[] = {
        {0.0, "0"},
        {-0.0, "0"},
        {1.0, "1"},
        {-0.3, "-0.3"},
        {2.7, "2.7"},
        {1.0 / 3.0, "0.333333333333333"},
        {2.0 / 3.0, "0.666666666666667"},
        {1e-5, "1E-5"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1.5e20, "1.5E20"},
        {-2.5e-7, "-2.5E-7"},
        {100.0, "100"},
        {1e14, "100000000000000"},
        // 60 frames in 1001 ms, as the monitor stores it: the float's digits, not the quotient's.
        {static_cast<float>(60 * 1000 / 1001.0), "59.9400596618652"},
        {static_cast<float>(101 * 1000 / 1010.0), "100"},
        {static_cast<float>(0.1), "0.100000001490116"},
        {999999999999999.9, "1E15"},  // rounds up into exponent notation
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatText(c.value, "."), c.dot) << "value " << c.value;
}

TEST(FloatText, UsesTheGivenDecimalSeparator)
{
    EXPECT_EQ(FloatText(-0.3, ","), "-0,3");
    EXPECT_EQ(FloatText(1.0 / 3.0, ","), "0,333333333333333");
    EXPECT_EQ(FloatText(1.5e20, ","), "1,5E20");
    EXPECT_EQ(FloatText(42.0, ","), "42");

    const std::string saved = DecimalSeparator;
    DecimalSeparator = ",";
    EXPECT_EQ(FloatText(2.7), "2,7");
    DecimalSeparator = saved;
}

}  // namespace
