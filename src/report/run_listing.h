// What a run prints: the listing of its instructions with the registers,
// its bus cycle by cycle, its totals alone, or its totals from every start.
#pragma once

#include <cstdio>

#include "cpu/cpu.h"
#include "cpu/run.h"
#include "vic/timeline.h"

// The settings line as the chart prints it, the header, a row for each
// instruction run (its line, first and last cycle, cycles, those lost, its
// address, its disassembly, the registers after it and its bus text), the
// total and "stopped: " with the reason. With only_total, the total and the
// stopped line alone. Runs m. False when the stream refused a write.
bool print_run_listing(std::FILE *stream, const settings &s, machine &m, const run_limits &limits,
                       int start, bool only_total);

// CSV: "line,cycle,address,value,access", then a row for every cycle.
bool print_run_bus(std::FILE *stream, machine &m, const run_limits &limits, int start);

// CSV: "start,cycles,lost", then the totals of the run from each start cycle
// 1 to N, each from the machine as given.
bool print_run_sweep(std::FILE *stream, const machine &m, const run_limits &limits);
