// For the tests of the code mode: one instruction's run, walked again cycle
// by cycle against BA and the chart of the line.
#pragma once

#include "cpu/trace.h"

// What is wrong with the run, or null: a stall anywhere but on a read while
// BA is low, a read made while BA is low, a write where the chart gives the
// VIC phase 2 (first is the chart of line 0, later that of the lines after
// it, without --blocked), a last access elsewhere than the run says, or
// cycles that are not the accesses and the stalls. BA comes from the chart,
// not from the lines the run itself uses.
inline const char *walk_problem(const code_lines &lines, const line_timeline &first,
                                const line_timeline &later, const instruction &ins,
                                const instruction_run &run) {
    // BA as the chart shows it: low wherever phase 2 is not the CPU's own
    // "x" (the VIC's cycles and the write cycles before them).
    auto ba_low = [&](const machine_cycle &c) {
        const line_timeline &chart = c.line == 0 ? first : later;
        return chart.buf_cpu[2 * c.cycle + 1] != 'x';
    };
    machine_cycle at = run.first;
    long long walked = 0;
    auto next = [&] {
        at = at.cycle == lines.cycles ? machine_cycle{at.line + 1, 1}
                                      : machine_cycle{at.line, at.cycle + 1};
        ++walked;
    };
    for (int a = 0; ins.accesses[a] != '\0'; ++a) {
        const bool read = ins.accesses[a] == 'R';
        for (long long k = 0; k < run.stalls[a]; ++k) {
            if (!read || !ba_low(at))
                return "a stall that BA does not call for";
            next();
        }
        if (read && ba_low(at))
            return "a read made while BA is low";
        const line_timeline &chart = at.line == 0 ? first : later;
        if (!read && chart.buf_cpu[2 * at.cycle + 1] == ' ')
            return "a write in a cycle whose phase 2 the VIC has";
        if (ins.accesses[a + 1] == '\0' && run.last != at.cycle)
            return "the last access stands elsewhere";
        next();
    }
    return walked == run.cycles ? nullptr : "the cycles are not the accesses and the stalls";
}
