// The trace: a program's instructions as written, run on the line: the
// cycle of each of their bus accesses, and the reads that BA holds back.
#pragma once

#include "cpu/program.h"
#include "vic/lines.h"

static_assert(max_accesses <= high_counted, "the fast step of an instruction needs its count");

// Where one instruction ran: from the cycle after the access before it to
// the cycle of its own last access.
struct instruction_run {
    machine_cycle first;
    int last;                       // the cycle, in its own line, of its last access
    long long cycles;               // from first to last, both counted
    long long lost;                 // the cycles its reads waited for BA
    long long stalls[max_accesses]; // before each of its accesses
};

// Runs the instruction from the cycle at. At each cycle the next access is
// made, unless it is a read and BA is low: then the CPU waits and the read
// stays next; writes go on. Afterwards at is the cycle after the last access.
// Inline, as a sweep runs a whole code once for every start cycle.
inline instruction_run run_instruction(const code_lines &lines, const instruction &ins,
                                       machine_cycle &at) {
    instruction_run run = {at, at.cycle, 0, 0, {}};
    long long line = at.line;
    int cycle = at.cycle;
    const bool *low = lines.ba_low[line > 0];
    const int *wait = lines.wait[line > 0];
    // Moves on n cycles, into the lines after as far as they reach.
    auto pass = [&](int n) {
        for (cycle += n; cycle > lines.cycles; cycle -= lines.cycles) {
            ++line;
            low = lines.ba_low[1];
            wait = lines.wait[1];
        }
    };
    int a = 0;
    if (lines.high[line > 0][cycle] >= ins.access_count) { // no read can wait
        a = ins.access_count;
        pass(a - 1);
        run.last = cycle;
        pass(1);
    }
    for (; ins.accesses[a] != '\0'; ++a) {
        if (ins.accesses[a] == 'R' && low[cycle]) {
            run.stalls[a] = wait[cycle];
            run.lost += wait[cycle];
            pass(wait[cycle]);
        }
        run.last = cycle;
        pass(1);
    }
    run.cycles = a + run.lost;
    at = {line, cycle};
    return run;
}

// Runs the whole program from cycle start of line 0, handing each
// instruction's run to each(ins, run) when it is given.
template <typename visit>
run_totals run_program(const code_lines &lines, const program &p, int start, visit each) {
    run_totals totals = {
        0, 0, {0, start}
    };
    for (const instruction &ins : p.instructions) {
        const instruction_run run = run_instruction(lines, ins, totals.next);
        totals.cycles += run.cycles;
        totals.lost += run.lost;
        each(ins, run);
    }
    return totals;
}

inline run_totals run_program(const code_lines &lines, const program &p, int start) {
    return run_program(lines, p, start, [](const instruction &, const instruction_run &) {});
}
