/*
 * Holds the report buffer's writers to printf's output and to the room they are given. Each test
 * lays an out_buffer over the one shared storage array, appends to it and reads it back through
 * of(); laying it again starts from an empty buffer.
 */
#include "report/buffer.h"

#include <climits>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string of(const out_buffer &out) {
    return std::string(out.data, out.length);
}

char storage[2048];

} // namespace

// The report's own conversions must print what printf would.
TEST(Buffer, CountAndDecimalArePrintfTwoDAndD) {
    // The values sit where the width changes, as 9 to 10 and 99 to 100, and at the limits of int
    // and long long. LLONG_MIN has no positive counterpart, so negating it would overflow.
    for (long long v : {0LL, 1LL, 9LL, 10LL, 57LL, 63LL, 99LL, 100LL, 12345LL, -1LL, -9LL, -10LL,
                        static_cast<long long>(INT_MAX), static_cast<long long>(INT_MIN),
                        4LL * INT_MIN, LLONG_MAX, LLONG_MIN}) {
        char want[32];
        out_buffer out = buffer_over(storage, sizeof storage);
        std::snprintf(want, sizeof want, "%2lld", v);
        append_count(out, v);
        EXPECT_EQ(want, of(out));
        out = buffer_over(storage, sizeof storage);
        std::snprintf(want, sizeof want, "%lld", v);
        append_decimal(out, v);
        EXPECT_EQ(want, of(out));
    }
}

TEST(Buffer, HexIsPrintfZeroTwoX) {
    for (std::uint32_t v :
         {0u, 1u, 0xfu, 0x10u, 0xffu, 0x100u, 0x7fffffffu, 0x80000000u, 0xfffffff0u, 0xffffffffu}) {
        char want[16];
        std::snprintf(want, sizeof want, "%02x", v);
        out_buffer out = buffer_over(storage, sizeof storage);
        append_hex(out, v);
        EXPECT_EQ(want, of(out));
    }
}

TEST(Buffer, KeepsWhatFitsAndFlagsTheRest) {
    out_buffer out = buffer_over(storage, sizeof storage);
    const std::string block(1000, 'a');
    // Two blocks fill 2000 of the 2048 bytes, and the third must leave its first 48 characters.
    for (int i = 0; i < 5; ++i)
        append_text(out, block.c_str());
    EXPECT_TRUE(out.overflow);
    EXPECT_EQ(sizeof storage, out.length);
    append_char(out, 'b');
    append_count(out, 12);
    EXPECT_EQ(sizeof storage, out.length);
    out = buffer_over(storage, sizeof storage);
    append_text(out, "ab");
    append_char(out, 'c');
    EXPECT_FALSE(out.overflow);
    EXPECT_EQ("abc", of(out));
}
