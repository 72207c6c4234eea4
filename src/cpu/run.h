// A run: the program's bytes executed from the entry on the charted line or
// on the frame, instruction by instruction, until one of the ends below.
#pragma once

#include <cstdint>

#include "cpu/cpu.h"
#include "cpu/opcodes.h"

// Why a run ended, in the order the rules are tried.
enum class stop_kind {
    reached,  // before an instruction: PC is --until's, once an instruction has run
    ended,    // before an instruction: PC holds no byte of the code or of the run
    jam,      // before an instruction: a JAM opcode
    steps,    // after the given number of instructions
    cycles,   // at the end of the first instruction (or interrupt) that reaches the limit
    returned, // an RTS or RTI while S was what it was at the start, or to SYS's return
    trapped,  // a JMP or taken branch to its own address, where it waits for no interrupt
    // Where the KERNAL's entries end it (machine/kernal.h), before an
    // instruction there:
    reset, // RESET
    brk,   // BRK's routine: at is the BRK's address
    basic, // back in BASIC, at its READY or its warm start
    load,  // LOAD: name is the file's
};

struct stop_reason {
    stop_kind kind;
    std::uint16_t at;               // the instruction's address
    long long limit;                // of steps or cycles
    std::vector<std::uint8_t> name; // LOAD's, its bytes as the program gave them
};

struct run_limits {
    long long steps;  // 0: none
    long long cycles; // the run ends once it has taken this many
    int until;        // the address at which the run ends, once it has run an instruction; -1: none
    // Where the run is given its end (--cycles, --until), the code waits in
    // a trap that an interrupt can still leave, however often it comes back.
    bool wait_in_traps;
};

constexpr long long default_cycle_limit = 1000000;
// As the KERNAL hands the machine over, whose entries end a run as BASIC's
// return, LOAD or BRK: a hundred million, some 100 seconds of the machine.
constexpr long long kernal_cycle_limit = 100000000;
// The cycles a KERNAL image's reset may take to reach BASIC.
constexpr long long reset_cycle_limit = 20000000;

// What one instruction of a run did, or an interrupt's sequence, as the
// run hands it to whoever lists it.
struct run_step {
    long long frame;       // of its start, counted from the run's start's (frame_of)
    machine_cycle first;   // where it started
    std::uint16_t pc;      // its address; of an interrupt, the address it interrupted
    std::uint8_t bytes[3]; // its opcode and the two after it, as they were
    interrupt_kind entry;  // an interrupt's sequence, no instruction: irq or nmi
    registers after;       // the registers as it left them
    const bus_cycle *bus;  // its cycles on the bus, first to last
    int accesses;          // how many
    long long lost;        // of them, the reads that waited for BA
};

// Whoever lists a run: handed each instruction as it is run.
struct step_visitor {
    virtual void operator()(const run_step &st) = 0;

  protected:
    ~step_visitor() = default;
};

// A run's totals as it stands.
inline run_totals totals_of(const machine &m) {
    return {cycles_since(m), m.lost, m.at};
}

// Runs m from its PC until one of the ends, handing each instruction, and
// each interrupt's entry, to each when there is one. Where nobody looks,
// the run goes as fast as it can.
stop_reason run_machine(machine &m, const run_limits &limits, step_visitor *each = nullptr);

// The slow twin of run_machine, for the tests: every access looks at BA
// and the VIC, and the limits are looked at after every instruction. The
// tool never calls it, and its build leaves it out.
stop_reason run_machine_careful(machine &m, const run_limits &limits, step_visitor *each = nullptr);

// The same, with each a callable of (const run_step &).
template <typename visit>
stop_reason run_machine(machine &m, const run_limits &limits, visit each) {
    struct adapter final : step_visitor {
        visit &f;
        explicit adapter(visit &v) : f(v) {}
        void operator()(const run_step &st) override {
            f(st);
        }
    } a(each);
    return run_machine(m, limits, static_cast<step_visitor *>(&a));
}
