// The chart report: the filled line as four rows between rulers, the notes,
// the settings, the tallies with their total and the legend.
#pragma once

#include <cstdio>

#include "vic/timeline.h"

// Writes the whole report to the stream. Returns false when the stream has
// refused a write.
bool print_report(std::FILE *stream, const line_timeline &timeline, const cycle_tallies &tallies,
                  const settings &s);

// The settings line: " badline ", " sprenable=%02x " and " model=NAME ", each
// only when set, and nothing at all when none is.
void print_settings_line(std::FILE *stream, const settings &s);

// The settings line of a run on the frame: " frame ", then " model=NAME "
// for an NTSC chip.
void print_frame_settings_line(std::FILE *stream, model_id model);
