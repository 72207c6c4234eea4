#include "args.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(ConvertValue, ReadsLikeStrtolBaseZeroHeldTo32Bits) {
    struct value_case {
        const char *text;
        std::int32_t value;
    };
    // clang-format off
    const value_case table[] = {
        {"255",                      255},
        {"0xff",                     255},
        {"0XFF",                     255},
        {"0377",                     255},
        {"0x1ff",                    511},
        {"-1",                       -1},
        {" -1",                      -1},
        {"256",                      256},
        {"12",                       12},
        {"  12",                     12},
        {"12abc",                    12},
        {"\t\n\v\f\r12",             12},
        {"+5",                       5},
        {"-0x10",                    -16},
        {"08",                       0},
        {"0",                        0},
        {"abc",                      0},
        {"$ff",                      0},
        {"0x",                       0},
        {"- 5",                      0},
        {"-",                        0},
        {"+",                        0},
        {"-b",                       0},
        {"",                         0},
        {"0b101",                    0},
        {"-0B1",                     0},
        {"0xffffffff",               INT_MAX},
        {"2147483647",               INT_MAX},
        {"2147483648",               INT_MAX},
        {"99999999999999999999999",  INT_MAX},
        {"-2147483648",              INT_MIN},
        {"-2147483649",              INT_MIN},
        {"-99999999999999999999999", INT_MIN},
        {"-0x80000001",              INT_MIN},
    };
    // clang-format on
    for (const value_case &c : table)
        EXPECT_EQ(c.value, convert_value(c.text)) << '"' << c.text << '"';
}

namespace {

struct outcome {
    args_result result;
    settings s;
};

outcome read(std::vector<const char *> args) {
    args.insert(args.begin(), "busgraf");
    settings s = {0, 42};
    const args_result r = read_args(static_cast<int>(args.size()), args.data(), s);
    return {r, s};
}

} // namespace

TEST(ReadArgs, OptionsSetTheSettings) {
    struct args_case {
        std::vector<const char *> args;
        int badline;
        std::int32_t sprites;
    };
    // clang-format off
    const args_case table[] = {
        {{"-b"},                        1, 42},
        {{"--badline", "-b"},           1, 42},
        {{"-s", "1", "-s", "2"},        0, 2},
        {{"-s", "3", "--sprites", "0"}, 0, 0},
        {{"-s", "-b"},                  0, 0},
        {{"-s", "--Badline"},           0, 0},
        {{"--sprites", "0xff", "-b"},   1, 255},
    };
    // clang-format on
    for (const args_case &c : table) {
        const outcome o = read(c.args);
        EXPECT_EQ(args_result::ok, o.result);
        EXPECT_EQ(c.badline, o.s.badline);
        EXPECT_EQ(c.sprites, o.s.sprites);
    }
}

// A bad command line leaves the settings as they were.
TEST(ReadArgs, AnythingElseIsUnrecognised) {
    // clang-format off
    const std::vector<std::vector<const char *>> table = {
        {"-B"}, {"--Badline"}, {"-bs"}, {"-s5"}, {"--sprites=5"}, {"-"}, {"--"}, {""},
        {"--badl"}, {"-b", "-x"}, {"-x", "-b"}, {"-s"}, {"-b", "--sprites"}, {"-s", "1", "x"},
    };
    // clang-format on
    for (const std::vector<const char *> &args : table) {
        const outcome o = read(args);
        EXPECT_EQ(args_result::unrecognised, o.result) << args.size();
        EXPECT_EQ(0, o.s.badline);
        EXPECT_EQ(42, o.s.sprites);
    }
}

TEST(ReadArgs, NoArgumentsChangeNothing) {
    const outcome o = read({});
    EXPECT_EQ(args_result::ok, o.result);
    EXPECT_EQ(0, o.s.badline);
    EXPECT_EQ(42, o.s.sprites);
    settings s = {0, 0};
    EXPECT_EQ(args_result::ok, read_args(0, nullptr, s));
    EXPECT_EQ(0, s.sprites);
}
