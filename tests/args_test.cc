/*
 * Checks how numbers and command lines are read, mostly from tables of inputs and wanted results.
 * The number reader is tested by itself first; the command-line tests then look at the mode and
 * the line's settings that come back together. The tests share no state, so they can run in any
 * order, and a failed expectation lets the remaining rows run.
 */
#include "args.h"

#include <climits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Reading stops at the first character that does not fit, so "12abc" is 12, and "08" is 0 because
// the leading 0 selects octal, which has no digit 8. "$" and "%" select hex and binary after any
// blanks and sign: " -$1" is -1. The "0b" rows must stay 0 even where the C library's own strtol
// takes that prefix as binary.
TEST(ConvertValue, ReadsLikeStrtolBaseZeroHeldTo32Bits) {
    // The limits are tested from both sides: "2147483647" is INT_MAX exactly, while "2147483648"
    // is one too many and is held there. "0xffffffff" is held as well, and does not wrap to -1.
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
        {"$ff",                      255},
        {" -$1",                     -1},
        {"$",                        0},
        {"$g",                       0},
        {"$fffffffff",               INT_MAX},
        {"%101",                     5},
        {" -%1",                     -1},
        {"%00000101x",               5},
        {"%",                        0},
        {"%2",                       0},
        {"%111111111111111111111111111111111", INT_MAX},
        {"0x",                       0},
        {"- 5",                      0},
        {"-",                        0},
        {"+",                        0},
        {"-b",                       0},
        {"",                         0},
        {"0b101",                    0},
        {"-0B1",                     0},
        {" \t-0b1",                  0},
        {"+0b11111111",              0},
        {"0b",                       0},
        {"010",                      8},
        {"0xg",                      0},
        {"0x100000000",              INT_MAX},
        {"-0x80000000",              INT_MIN},
        {"0777777777777777777777",   INT_MAX},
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

// The program's name goes in front, as in main's argv, so that the first option stands at index 1.
// Unlike main's argv, the array has no null pointer after its last argument: read_args has to go
// by the count. The vector is taken by value, so the insert leaves the caller's row alone.
command read(std::vector<const char *> args) {
    args.insert(args.begin(), "busgraf");
    return read_args(static_cast<int>(args.size()), args.data());
}

} // namespace

// -s takes the next argument whatever it looks like: in {"-s", "-b"} the "-b" is its value, read
// as 0, and badline stays off. A later -s replaces an earlier one, so 1 and then 2 gives 2, not
// the two masks joined to 3.
TEST(ReadArgs, OptionsSetTheSettings) {
    struct args_case {
        std::vector<const char *> args;
        bool badline;
        std::int32_t sprites;
        bool blocked, table;
    };
    // clang-format off
    const args_case table[] = {
        {{"-b"},                           1, 0,   false, false},
        {{"--badline", "-b"},              1, 0,   false, false},
        {{"-s", "1", "-s", "2"},           0, 2,   false, false},
        {{"-s", "3", "--sprites", "0"},    0, 0,   false, false},
        {{"-s", "-b"},                     0, 0,   false, false},
        {{"-s", "--Badline"},              0, 0,   false, false},
        {{"-s", "--blocked"},              0, 0,   false, false},
        {{"--sprites", "0xff", "-b"},      1, 255, false, false},
        {{"--blocked", "-s", "5"},         0, 5,   true,  false},
        {{"-b", "--blocked", "--blocked"}, 1, 0,   true,  false},
        {{"--table"},                      0, 0,   false, true },
        {{"--blocked", "--table"},         0, 0,   true,  true },
        {{"--table", "--table"},           0, 0,   false, true },
    };
    // clang-format on
    for (const args_case &c : table) {
        const command o = read(c.args);
        // The mode tells a refused row from an accepted one whose settings happen to be the
        // defaults. The message reads args[0], so a row here needs at least one argument.
        EXPECT_EQ(c.table ? run_mode::table : run_mode::chart, o.mode) << c.args[0];
        EXPECT_EQ(c.badline, o.line.badline) << c.args[0];
        EXPECT_EQ(c.sprites, o.line.sprites) << c.args[0];
        EXPECT_EQ(c.blocked, o.line.blocked) << c.args[0];
    }
}

// A bad command line gives the usage text and nothing of what it read.
TEST(ReadArgs, AnythingElseIsUnrecognised) {
    // clang-format off
    const std::vector<std::vector<const char *>> table = {
        {"-B"}, {"--Badline"}, {"-bs"}, {"-s5"}, {"--sprites=5"}, {"-"}, {"--"}, {""},
        {"--badl"}, {"-b", "-x"}, {"-x", "-b"}, {"-s"}, {"-b", "--sprites"}, {"-s", "1", "x"},
        {"--Blocked"}, {"--block"}, {"--table=1"}, {"--HELP"}, {"-h"}, {"-V"},
        {"--table", "-b"}, {"-s", "0", "--table"}, {"--table", "--sprites", "1"},
        {"-x", "--help"}, {"--blocked", "--bad", "--version"},
        {"--model"}, {"--model", "NTSC"}, {"--model", "6567R8"}, {"--model", "ntsc "},
        {"--model", ""}, {"--model", "6567"}, {"--model=ntsc"}, {"--Model", "ntsc"},
        {"--model", "ntsc", "--model"}, {"--model", "pal", "-x"}, {"--model", "--help"},
    };
    // clang-format on
    for (const std::vector<const char *> &args : table) {
        // A good option does not save a bad line, whether it stands before or after the fault:
        // {"-b", "-x"} and {"-x", "-b"} both fail. {"--model", "--help"} fails because --model
        // takes "--help" as a name and no model has it; -s would accept the same text as a number.
        const command o = read(args);
        EXPECT_EQ(run_mode::usage, o.mode) << args.size() << ' ' << args[0];
    }
}

// --help and --version end the reading where they stand.
TEST(ReadArgs, HelpAndVersionEndTheReading) {
    // Arguments are judged from left to right, so in {"-b", "--help", "-x"} the "-x" is never
    // reached. --table with -b is refused only once the reading is over, as a later --help still
    // wins. In {"-s", "--help"} the text is the value of -s and a chart results; with {"-s",
    // "--version", "--help"} the second option is the one that counts.
    struct end_case {
        std::vector<const char *> args;
        run_mode mode;
    };
    // clang-format off
    const end_case table[] = {
        {{"--help"},                     run_mode::help     },
        {{"--version"},                  run_mode::version  },
        {{"-b", "--help", "-x"},         run_mode::help     },
        {{"--version", "--help"},        run_mode::version  },
        {{"--help", "--version"},        run_mode::help     },
        {{"--table", "-b", "--help"},    run_mode::help     },
        {{"--version", "-s"},            run_mode::version  },
        {{"-s", "--help"},               run_mode::chart    },
        {{"-s", "--version", "--help"},  run_mode::help     },
    };
    // clang-format on
    for (const end_case &c : table)
        EXPECT_EQ(c.mode, read(c.args).mode) << c.args.size() << ' ' << c.args[0];
}

// Every name of every model, and the last --model wins.
TEST(ReadArgs, ModelNamesAndAliases) {
    // In the last row -s takes the first "--model" as its value, and the second one then takes
    // "8562".
    struct model_case {
        std::vector<const char *> args;
        model_id model;
    };
    // clang-format off
    const model_case table[] = {
        {{},                                      model_id::vic_6569    },
        {{"--model", "6569"},                     model_id::vic_6569    },
        {{"--model", "8565"},                     model_id::vic_6569    },
        {{"--model", "pal"},                      model_id::vic_6569    },
        {{"--model", "6567r8"},                   model_id::vic_6567r8  },
        {{"--model", "8562"},                     model_id::vic_6567r8  },
        {{"--model", "ntsc"},                     model_id::vic_6567r8  },
        {{"--model", "6567r56a"},                 model_id::vic_6567r56a},
        {{"--model", "ntsc-old"},                 model_id::vic_6567r56a},
        {{"--model", "ntsc", "--model", "pal"},   model_id::vic_6569    },
        {{"-b", "--model", "ntsc-old", "-s", "1"}, model_id::vic_6567r56a},
        {{"--table", "--model", "ntsc"},          model_id::vic_6567r8  },
        {{"-s", "--model", "--model", "8562"},    model_id::vic_6567r8  },
    };
    // clang-format on
    for (const model_case &c : table) {
        const command o = read(c.args);
        // A refused line could still show the default model, which the 6569 rows would not notice,
        // so refusal is ruled out first. The test is for "not usage" because the --table row has a
        // mode other than chart.
        EXPECT_NE(run_mode::usage, o.mode) << c.args.size();
        // The label is the argument count, as the first row is empty and has no args[0].
        EXPECT_EQ(c.model, o.line.model) << c.args.size();
    }
}

TEST(ReadArgs, NoArgumentsChartTheDefaultLine) {
    // The first command comes from the program's name alone, the second from a count of 0 with a
    // null array, which read_args must not look into. Both have to give the same defaults.
    for (const command &o : {read({}), read_args(0, nullptr)}) {
        EXPECT_EQ(run_mode::chart, o.mode);
        EXPECT_FALSE(o.line.badline);
        EXPECT_EQ(0, o.line.sprites);
        EXPECT_FALSE(o.line.blocked);
        EXPECT_EQ(model_id::vic_6569, o.line.model);
    }
}
