/*
 * Compares the text buffer's count and hex conversions with snprintf, then checks how it behaves
 * when full and after clearing. Each test reuses one static text, so text_clear has to come before
 * each fresh string.
 */
#include "report/text.h"

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string of(const text &t) {
    return std::string(t.data, t.length);
}

} // namespace

// The report's own conversions must print what printf would.
TEST(Text, CountIsPrintfTwoD) {
    static text t;
    // 4LL * INT_MIN has 32 zero low bits, so narrowing it to int would print " 0"; LLONG_MIN has
    // no positive counterpart to negate into.
    for (long long v : {0LL, 1LL, 9LL, 10LL, 57LL, 63LL, 99LL, 100LL, 12345LL, -1LL, -9LL, -10LL,
                        static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN),
                        4LL * INT_MIN, LLONG_MAX, LLONG_MIN}) {
        char want[32];
        std::snprintf(want, sizeof want, "%2lld", v);
        text_clear(t);
        text_add_count(t, v);
        EXPECT_EQ(want, of(t));
    }
}

TEST(Text, HexIsPrintfZeroTwoX) {
    static text t;
    for (std::uint32_t v :
         {0u, 1u, 0xfu, 0x10u, 0xffu, 0x100u, 0x7fffffffu, 0x80000000u, 0xfffffff0u, 0xffffffffu}) {
        char want[16];
        std::snprintf(want, sizeof want, "%02x", v);
        text_clear(t);
        text_add_hex(t, v);
        EXPECT_EQ(want, of(t));
    }
}

TEST(Text, KeepsWhatFitsAndFlagsTheRest) {
    static text t;
    text_clear(t);
    const std::string block(1000, 'a');
    // These 5000 characters have to exceed the capacity for the flag to be set.
    for (int i = 0; i < 5; ++i)
        text_add(t, block.c_str());
    EXPECT_TRUE(t.overflow);
    EXPECT_EQ(text::capacity, t.length);
    text_add(t, 'b');
    EXPECT_EQ(text::capacity, t.length);
    // Clearing must reset the overflow flag as well as the length.
    text_clear(t);
    text_add(t, "ab");
    text_add(t, 'c');
    EXPECT_FALSE(t.overflow);
    EXPECT_EQ("abc", of(t));
}
