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
    run_request request;
};

outcome read(std::vector<const char *> args) {
    args.insert(args.begin(), "busgraf");
    run_request request = {
        {0, 42},
        false, false
    };
    const args_result r = read_args(static_cast<int>(args.size()), args.data(), request);
    return {r, request};
}

} // namespace

TEST(ReadArgs, OptionsSetTheSettings) {
    struct args_case {
        std::vector<const char *> args;
        int badline;
        std::int32_t sprites;
        bool blocked, table;
    };
    // clang-format off
    const args_case table[] = {
        {{"-b"},                           1, 42,  false, false},
        {{"--badline", "-b"},              1, 42,  false, false},
        {{"-s", "1", "-s", "2"},           0, 2,   false, false},
        {{"-s", "3", "--sprites", "0"},    0, 0,   false, false},
        {{"-s", "-b"},                     0, 0,   false, false},
        {{"-s", "--Badline"},              0, 0,   false, false},
        {{"-s", "--blocked"},              0, 0,   false, false},
        {{"--sprites", "0xff", "-b"},      1, 255, false, false},
        {{"--blocked", "-s", "5"},         0, 5,   true,  false},
        {{"-b", "--blocked", "--blocked"}, 1, 42,  true,  false},
        {{"--table"},                      0, 42,  false, true },
        {{"--blocked", "--table"},         0, 42,  true,  true },
        {{"--table", "--table"},           0, 42,  false, true },
    };
    // clang-format on
    for (const args_case &c : table) {
        const outcome o = read(c.args);
        EXPECT_EQ(args_result::ok, o.result) << c.args[0];
        EXPECT_EQ(c.badline, o.request.line.badline) << c.args[0];
        EXPECT_EQ(c.sprites, o.request.line.sprites) << c.args[0];
        EXPECT_EQ(c.blocked, o.request.line.blocked) << c.args[0];
        EXPECT_EQ(c.table, o.request.table) << c.args[0];
    }
}

// A bad command line leaves the request as it was.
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
        const outcome o = read(args);
        EXPECT_EQ(args_result::unrecognised, o.result) << args.size() << ' ' << args[0];
        EXPECT_EQ(0, o.request.line.badline);
        EXPECT_EQ(42, o.request.line.sprites);
        EXPECT_FALSE(o.request.line.blocked);
        EXPECT_FALSE(o.request.table);
    }
}

// --help and --version end the reading where they stand.
TEST(ReadArgs, HelpAndVersionEndTheReading) {
    struct end_case {
        std::vector<const char *> args;
        args_result result;
    };
    // clang-format off
    const end_case table[] = {
        {{"--help"},                     args_result::help   },
        {{"--version"},                  args_result::version},
        {{"-b", "--help", "-x"},         args_result::help   },
        {{"--version", "--help"},        args_result::version},
        {{"--help", "--version"},        args_result::help   },
        {{"--table", "-b", "--help"},    args_result::help   },
        {{"--version", "-s"},            args_result::version},
        {{"-s", "--help"},               args_result::ok     },
        {{"-s", "--version", "--help"},  args_result::help   },
    };
    // clang-format on
    for (const end_case &c : table)
        EXPECT_EQ(c.result, read(c.args).result) << c.args.size() << ' ' << c.args[0];
}

// Every name of every model, and the last --model wins.
TEST(ReadArgs, ModelNamesAndAliases) {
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
        const outcome o = read(c.args);
        EXPECT_EQ(args_result::ok, o.result) << c.args.size();
        EXPECT_EQ(c.model, o.request.line.model) << c.args.size();
    }
}

TEST(ReadArgs, NoArgumentsChangeNothing) {
    const outcome o = read({});
    EXPECT_EQ(args_result::ok, o.result);
    EXPECT_EQ(0, o.request.line.badline);
    EXPECT_EQ(42, o.request.line.sprites);
    run_request request = {
        {0, 0},
        false, false
    };
    EXPECT_EQ(args_result::ok, read_args(0, nullptr, request));
    EXPECT_EQ(0, request.line.sprites);
}
