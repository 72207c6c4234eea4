// Reading busgraf's command line into what one run is asked to do.
#pragma once

#include <cstdint>

#include "timeline/timeline.h"

enum class args_result { ok, unrecognised, help, version };

// What a command line asks for: the line to chart, or with table every
// setting at once.
struct run_request {
    settings line;
    bool table;      // --table: every badline and sprite setting as CSV
    bool line_given; // -b or -s was read, which --table does not take
};

// Reads the options from argv[1] on, left to right. On ok the request holds
// what was asked for; help and version end the reading where they stand; on
// unrecognised the request is left as it was. A "-s" with no value after it,
// and --table together with -b or -s, are unrecognised.
args_result read_args(int argc, const char *const argv[], run_request &request);

// A sprite value as strtol with base 0 reads it, held to the signed 32-bit
// range whatever the width of long. A text without a number reads as 0.
std::int32_t convert_value(const char *text);
