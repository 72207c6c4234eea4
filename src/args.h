// Reading busgraf's command line into what one run is asked to do.
#pragma once

#include <cstdint>

#include "vic/timeline.h"

enum class run_mode { chart, table, code, help, version, usage };

// The code mode's part of a command line.
struct code_request {
    const char *source; // --code's text, or --code-file's path ("-": standard input)
    bool from_file;
    const char *at; // --at's argument, not yet read as a cycle; null without --at
    bool sweep;
};

// What a command line asks for: the line to chart, with table every setting
// at once, or with code the user's code run on the line.
struct command {
    run_mode mode;
    settings line;
    code_request code;
};

// Reads the options from argv[1] on, left to right. --help and --version end
// the reading where they stand. Anything unknown, an option whose value is
// missing, an unknown model, and, once every argument is read, --table with
// -b or -s, --at or --sweep without a code, --sweep with --at, and a code
// with --table or --blocked give usage.
command read_args(int argc, const char *const argv[]);

// The start cycle of --at: digits only, 1 to the line's cycles. False for
// anything else.
bool read_cycle(const char *text, int cycles, int &cycle);

// A sprite value as strtol with base 0 reads it, held to the signed 32-bit
// range: decimal, "0x" hexadecimal or leading-zero octal after optional
// white space and sign. A text without a number reads as 0.
std::int32_t convert_value(const char *text);
