// Every setting at once: the tallies of all 512 lines as CSV, for scripts
// that build timing tables indexed by the sprite mask.
#pragma once

#include <cstdio>

#include "vic/timeline.h"

// Models each badline and sprite setting in turn, with the rest of the
// settings as given, and writes one CSV line for each. Returns false when
// the stream has refused a write.
bool print_table(std::FILE *stream, const settings &rest);
