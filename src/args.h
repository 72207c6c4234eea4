// Reading busgraf's command line into the settings of the bus model.
#pragma once

#include <cstdint>

#include "timeline/timeline.h"

enum class args_result { ok, unrecognised };

// Reads the options from argv[1] on. On ok the settings hold what was asked
// for; on unrecognised they are left as they were. A "-s" with no value
// after it is unrecognised.
args_result read_args(int argc, const char *const argv[], settings &s);

// A sprite value as strtol with base 0 reads it, held to the signed 32-bit
// range whatever the width of long. A text without a number reads as 0.
std::int32_t convert_value(const char *text);
