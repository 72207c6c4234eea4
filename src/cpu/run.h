// A run: the program's bytes executed from the entry on the charted line,
// instruction by instruction, until one of the ends below.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "cpu/opcodes.h"

// Why a run ended, in the order the rules are tried.
enum class stop_kind {
    ended,    // before an instruction: PC holds no byte of the code or of the run
    jam,      // before an instruction: a JAM opcode
    steps,    // after the given number of instructions
    cycles,   // at the end of the first instruction that reaches the limit
    returned, // an RTS or RTI while S was what it was at the start
    trapped,  // a JMP or taken branch to its own address
};

struct stop_reason {
    stop_kind kind;
    std::uint16_t at; // the instruction's address
    long long limit;  // of steps or cycles
};

struct run_limits {
    long long steps;  // 0: none
    long long cycles; // the run ends once it has taken this many
};

constexpr long long default_cycle_limit = 1000000;

// The cycles a run has taken since it started at cycle start of line 0.
inline long long cycles_since(const machine &m, int start) {
    return m.at.line * m.lines->cycles + m.at.cycle - start;
}

// What one instruction of a run did, for whoever lists it.
struct run_step {
    machine_cycle first;   // where it started
    std::uint8_t bytes[3]; // its opcode and the two after it, as they were; where the bus is kept
    step_result done;
};

// Runs m from its PC, handing each instruction to each(m, step) after it.
template <typename visit>
stop_reason run_machine(machine &m, const run_limits &limits, int start, visit each) {
    const std::uint8_t s_at_start = m.r.s;
    for (long long steps = 1;; ++steps) {
        const std::uint16_t pc = m.r.pc;
        if (!m.runnable[pc])
            return {stop_kind::ended, pc, 0};
        const std::uint8_t opcode = m.memory[pc];
        const mnemonic_id mnemonic = opcode_of(opcode).mnemonic;
        if (info_of(mnemonic).kind == op_kind::jam)
            return {stop_kind::jam, pc, 0};
        const bool returns = mnemonic == mnemonic_id::RTS || mnemonic == mnemonic_id::RTI;
        const bool from_start_s = m.r.s == s_at_start;
        run_step st = {
            m.at, {opcode, 0, 0},
             { }
        };
        if (m.bus) {
            st.bytes[1] = m.memory[static_cast<std::uint16_t>(pc + 1)];
            st.bytes[2] = m.memory[static_cast<std::uint16_t>(pc + 2)];
        }
        st.done = step(m);
        each(m, st);
        if (limits.steps > 0 && steps >= limits.steps)
            return {stop_kind::steps, pc, limits.steps};
        if (cycles_since(m, start) >= limits.cycles)
            return {stop_kind::cycles, pc, limits.cycles};
        if (returns && from_start_s)
            return {stop_kind::returned, pc, 0};
        if (st.done.jumped_to_itself)
            return {stop_kind::trapped, pc, 0};
    }
}
