// For the tests: a run's listing and bus as the tool prints them, each from
// a copy of the machine, and the same run made with every access checked.
#pragma once

#include <string>

#include "cpu/run.h"
#include "printed.h"
#include "report/run_listing.h"

inline std::string run_listing_text(const settings &s, machine m, const run_limits &limits) {
    return printed([&](std::FILE *f) {
               put_run_header(f, s, m.on_frame);
               run_rows rows(f);
               m.bus = &rows.bus;
               const stop_reason why = run_machine(m, limits, static_cast<step_visitor *>(&rows));
               put_run_end(f, m, why);
               return std::ferror(f) == 0;
           })
        .text;
}

inline std::string run_bus_text(machine m, const run_limits &limits) {
    return printed([&](std::FILE *f) {
               put_bus_header(f);
               bus_rows rows(f);
               m.bus = &rows.bus;
               run_machine(m, limits, static_cast<step_visitor *>(&rows));
               return std::ferror(f) == 0;
           })
        .text;
}

// The totals of a quiet run, as --total prints them.
inline std::string run_total_text(machine m, const run_limits &limits) {
    return printed([&](std::FILE *f) {
               put_run_end(f, m, run_machine(m, limits));
               return std::ferror(f) == 0;
           })
        .text;
}

// The slow twin of the fast run: every access looks at BA and the VIC, and
// the limits are looked at after every instruction.
inline machine careful(machine m) {
    m.careful = true;
    return m;
}
