// The value of -s under a C library whose strtoll reads "0b" as binary: the
// tool's reading stays decimal, hexadecimal or octal, and "0b..." is the
// lone "0".
#include <cstdlib>

#include <gtest/gtest.h>

#include "args.h"

TEST(C23Strtoll, ReadsBinaryHere) {
    EXPECT_EQ(5, std::strtoll("0b101", nullptr, 0));
    EXPECT_EQ(-3, std::strtoll(" -0B11", nullptr, 0));
    EXPECT_EQ(255, std::strtoll("0xff", nullptr, 0));
}

TEST(C23Strtoll, ValuesStayAsOnEveryLibrary) {
    EXPECT_EQ(0, convert_value("0b101"));
    EXPECT_EQ(0, convert_value("0B11"));
    EXPECT_EQ(0, convert_value(" \t-0b1"));
    EXPECT_EQ(0, convert_value("+0b11111111"));
    EXPECT_EQ(255, convert_value("0xff"));
    EXPECT_EQ(8, convert_value("010"));
    EXPECT_EQ(11, convert_value("11"));
}
