// Reading busgraf's command line into what one run is asked to do.
#pragma once

#include <cstdint>

#include "timeline/timeline.h"

enum class run_mode { chart, table, help, version, usage };

// What a command line asks for: the line to chart, or with table every
// setting at once.
struct command {
    run_mode mode;
    settings line;
};

// Reads the options from argv[1] on, left to right. --help and --version end
// the reading where they stand; anything unknown, a "-s" or "--model" with
// nothing valid after it, and --table together with -b or -s give usage.
command read_args(int argc, const char *const argv[]);

// A sprite value as strtol with base 0 reads it, held to the signed 32-bit
// range: decimal, "0x" hexadecimal or leading-zero octal after optional
// white space and sign. A text without a number reads as 0.
std::int32_t convert_value(const char *text);
