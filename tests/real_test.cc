// The tool's own functions of real values against the C library's, over the
// ranges sine tables and their kin use.
#include <cmath>

#include <gtest/gtest.h>

#include "asm/real.h"

namespace {

// Within a few units in the last place of a double (atan and asin reach four).
void near(double want, double got, const char *what, double x) {
    EXPECT_NEAR(want, got, 1e-15 * (std::fabs(want) > 1 ? std::fabs(want) : 1))
        << what << "(" << x << ")";
}

} // namespace

TEST(Real, AgreesWithTheCLibrary) {
    for (double x = -40; x <= 40; x += 0.0137) {
        near(std::sin(x), real::sin(x), "sin", x);
        near(std::cos(x), real::cos(x), "cos", x);
        near(std::atan(x), real::atan(x), "atan", x);
        EXPECT_EQ(std::floor(x), real::floor(x)) << x;
        EXPECT_EQ(std::ceil(x), real::ceil(x)) << x;
        EXPECT_EQ(std::trunc(x), real::trunc(x)) << x;
        EXPECT_EQ(std::round(x), real::round(x)) << x;
        if (x >= 0)
            near(std::sqrt(x), real::sqrt(x), "sqrt", x);
    }
    for (double x = -1; x <= 1; x += 0.001) {
        near(std::asin(x), real::asin(x), "asin", x);
        near(std::acos(x), real::acos(x), "acos", x);
    }
    for (double x : {0.5, -0.5, 2.5, -2.5, 0.49999999999999994, 1e300, -1e16})
        EXPECT_EQ(std::round(x), real::round(x)) << x;
    // The quadrants' ends, where a table's byte turns on the last bit.
    for (int i = 0; i <= 512; ++i) {
        const double x = i * real::pi / 128;
        EXPECT_EQ(std::floor(128 + 127 * std::sin(x)), std::floor(128 + 127 * real::sin(x))) << i;
        EXPECT_EQ(std::trunc(100 * std::cos(x)), std::trunc(100 * real::cos(x))) << i;
    }
}
