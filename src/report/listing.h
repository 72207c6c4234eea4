// What the code mode prints: the listing of one run of the code, or the
// totals of a run from every start cycle.
#pragma once

#include <cstdio>

#include "cpu/program.h"
#include "vic/timeline.h"

// The settings line as the chart prints it, a header, a line for each
// instruction (its line and first cycle, the cycle of its last access, its
// cycles, the ones lost to the VIC, its code and its bus text: "R" or "W"
// for an access, "-" for a cycle its read waited) and the totals. Returns
// false when the stream has refused a write.
bool print_listing(std::FILE *stream, const settings &s, const program &p, int start,
                   bool only_total = false);

// CSV: the header "start,cycles,lost", then the totals of the run from each
// start cycle 1 to N.
bool print_sweep(std::FILE *stream, const settings &s, const program &p);
