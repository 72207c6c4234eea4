#include "cpu/cpu.h"

#include "cpu/run.h"

#include <algorithm>
#include <climits>
#include <utility>

#include "cpu/opcodes.h"
#include "machine/kernal.h"

namespace {

// CLI, SEI and PLP change I in their last cycle, after the CPU has looked
// for an interrupt.
bool changes_i_late(mnemonic_id m) {
    return m == mnemonic_id::CLI || m == mnemonic_id::SEI || m == mnemonic_id::PLP;
}

// Each opcode's mnemonic, mode and kind, made once from the opcode table,
// so that a step has all three with one look.
struct decoded {
    mnemonic_id mnemonic;
    address_mode mode;
    op_kind kind;
    bool i_late; // CLI, SEI and PLP change I after the CPU has looked for an interrupt
};

struct decoding {
    decoded of[256];
};

const decoding &decodings() {
    static const decoding table = [] {
        decoding t = {};
        for (int b = 0; b < 256; ++b) {
            const opcode &o = opcode_of(static_cast<std::uint8_t>(b));
            t.of[b] = {o.mnemonic, o.mode, info_of(o.mnemonic).kind, changes_i_late(o.mnemonic)};
        }
        return t;
    }();
    return table;
}

// The registers as a step keeps them: N and Z not in p but as the values
// they were last set from, so that most instructions set them with a store.
struct live_registers {
    std::uint8_t a, x, y, s, p; // p's N and Z stale
    std::uint16_t pc;
    std::uint8_t n; // N is its bit 7
    std::uint8_t z; // Z is whether it is 0
    // p as it was before CLI, SEI or PLP, which change I after the CPU has
    // looked for an interrupt, changed it last.
    std::uint8_t p_before_i_change;
};

live_registers live(const registers &r) {
    return {r.a, r.x, r.y, r.s, r.p, r.pc, r.p, static_cast<std::uint8_t>(!(r.p & flag_z)), r.p};
}

// p with N and Z in place.
std::uint8_t status(const live_registers &r) {
    return static_cast<std::uint8_t>((r.p & ~(flag_n | flag_z)) | (r.n & flag_n) |
                                     (r.z == 0 ? flag_z : 0));
}

registers stored_registers(const live_registers &r) {
    return {r.a, r.x, r.y, r.s, status(r), r.pc};
}

// Whether I masks the IRQ at the look of the instruction o just run: as
// CLI, SEI and PLP left it before their change, else as it is.
bool irq_masked(const live_registers &r, const decoded &o) {
    return ((o.i_late ? r.p_before_i_change : r.p) & flag_i) != 0;
}

// Sets p, N and Z included, as PLP and RTI pull it.
void set_status(live_registers &r, std::uint8_t p) {
    r.p = p;
    r.n = p;
    r.z = !(p & flag_z);
}

// What both systems that own the bus keep and do alike: the memory's cells,
// the clock, the cycles lost, the check cycle before which reads need not look
// at BA or the VIC, the bus kept where it is wanted, and the one read. RDY
// stops only reads: a read waits while BA is low, a write goes on.
// Unchecked, where the whole instruction falls before the check cycle, a read
// does not look. Logged, each cycle also goes to the bus the machine keeps;
// careful, every access looks, as the slow twin of the run does.
template <class system, bool logged, bool careful> struct bus_clock {
    static constexpr bool every_access = careful;
    std::uint16_t *cells;
    int line_cycles;
    machine_cycle at;
    long long lost;
    bool stalled;
    int check_from; // the check cycle: from it on, an access looks at BA and the line's end
    std::vector<bus_cycle> *log;

    explicit bus_clock(machine &m)
        : cells(m.cells.data()), line_cycles(m.line_cycles), at(m.at), lost(m.lost),
          stalled(m.stalled), check_from(0), log(m.bus) {}

    system &self() {
        return static_cast<system &>(*this);
    }

    void store_clock(machine &m) {
        m.at = where();
        m.lost = lost;
        m.stalled = stalled;
    }

    void record(std::uint16_t address, std::uint8_t value, char access) {
        if (logged && log)
            log->push_back({self().frame(), at.line, at.cycle, address, value, access});
    }

    template <bool checked, bool io> std::uint8_t read(std::uint16_t address) {
        if (checked && at.cycle >= check_from)
            self().catch_up(address);
        const std::uint8_t value =
            io ? self().load(address) : static_cast<std::uint8_t>(cells[address]);
        record(address, value, 'R');
        ++at.cycle;
        return value;
    }

    // Whether an instruction of n accesses from here ends before the check cycle.
    bool ends_before_check(int n) const {
        return !careful && at.cycle + n <= check_from;
    }

    // The cycle of the next access as a line and a cycle in it.
    machine_cycle where() {
        self().carry_into_line();
        return at;
    }
};

// The system that owns the bus on the charted line: the memory, the clock
// and BA of line 0 and the lines like it after.
template <bool logged, bool careful = false>
struct line_bus : bus_clock<line_bus<logged, careful>, logged, careful> {
    using base = bus_clock<line_bus<logged, careful>, logged, careful>;
    using base::at, base::cells, base::check_from, base::line_cycles, base::lost, base::record,
        base::stalled;
    const code_lines *lines;
    const bool *low;
    const int *wait;

    explicit line_bus(machine &m) : base(m), lines(m.lines), low(m.low), wait(m.wait) {}

    // On the charted line every cell is RAM.
    std::uint8_t load(std::uint16_t address) const {
        return static_cast<std::uint8_t>(cells[address]);
    }

    std::uint8_t peek(std::uint16_t address) const {
        return load(address);
    }

    std::uint8_t opcode_of_chip(std::uint16_t address) const {
        return load(address);
    }

    void store(machine &m) {
        base::store_clock(m);
        m.low = low;
        m.wait = wait;
    }

    // Into the lines after: every one like line 1.
    void next_line() {
        at.cycle -= line_cycles;
        ++at.line;
        low = lines->ba_low[1];
        wait = lines->wait[1];
        check_from = lines->next_low[1][at.cycle];
    }

    // Past the line's last cycle, into the lines after as far as they reach.
    void carry_into_line() {
        while (at.cycle > line_cycles)
            next_line();
    }

    // Moves on n cycles.
    void pass(int n) {
        at.cycle += n;
        carry_into_line();
    }

    // A read has come to the check cycle: the line's end, or a cycle in which
    // BA may be low. It moves into the next line where it must, waits while
    // BA is low, each cycle on the bus where it is kept, and finds the next
    // check cycle.
    void catch_up(std::uint16_t address) {
        carry_into_line();
        if (low[at.cycle]) {
            stalled = true;
            const int n = wait[at.cycle];
            lost += n;
            for (int k = 0; logged && k < n; ++k) {
                record(address, 0, '-');
                pass(1);
            }
            if (!logged)
                pass(n);
        }
        check_from = careful ? 0 : lines->next_low[at.line > 0][at.cycle];
    }

    template <bool checked> void write(std::uint16_t address, std::uint8_t value) {
        if (checked && at.cycle > line_cycles)
            next_line();
        cells[address] = value | runnable_bit;
        record(address, value, 'W');
        ++at.cycle;
    }

    long long position() const {
        return at.line * line_cycles + at.cycle;
    }

    // The charted line and those after it are all of one frame.
    static constexpr long long frame() {
        return 0;
    }

    // On the charted line no interrupt comes.
    static constexpr bool interrupts = false;
    static constexpr bool interrupt_may_come() {
        return false;
    }
    static constexpr bool may_come(bool) {
        return false;
    }
    static constexpr interrupt_kind interrupt_at(long long, bool) {
        return interrupt_kind::none;
    }
    static constexpr bool nmi_by(long long) {
        return false;
    }
    static constexpr void take_nmi() {}
    static constexpr bool interrupt_can_come(bool) {
        return false;
    }
    static constexpr void note_interrupt_start(interrupt_kind) {}
    static constexpr kernal_end act_at_hook(std::uint16_t, std::uint8_t) {
        return kernal_end::none;
    }
};

// Where a run on the frame stands, handed to the slow paths below and back
// by value, in two of the host's registers, so that the run's own copy
// stays in registers too; waited is the cycles a read has waited for BA.
struct frame_clock {
    int line;
    int cycle;
    int check_from; // the check cycle: from it on, an access looks at BA and the line's end
    int waited;
};

// The clock moved past its line's end, into the lines after, the VIC with it.
machine_cycle carried_into_line(frame_vic *vic, machine_cycle at) {
    while (at.cycle > vic->cycles) {
        finish_line(*vic);
        at.cycle -= vic->cycles;
        at.line = vic->line;
    }
    return at;
}

// The same, out of the run's loop.
[[gnu::noinline]] machine_cycle carried_into_line_out_of_line(frame_vic *vic, machine_cycle at) {
    return carried_into_line(vic, at);
}

// A read has come to the check cycle: the VIC catches up, the read waits while
// BA is low, each cycle of it logged where a log is kept, and the next
// check cycle is found; careful, the next access looks again.
template <bool careful>
[[gnu::noinline]] frame_clock waited_for_ba(frame_vic *vic, frame_clock k, std::uint16_t address,
                                            std::vector<bus_cycle> *log) {
    for (;;) {
        const machine_cycle at = carried_into_line(vic, {k.line, k.cycle});
        k.line = static_cast<int>(at.line);
        k.cycle = at.cycle;
        run_vic_to(*vic, k.cycle);
        const bool badline = badline_condition(*vic);
        const int high = first_ba_high(*vic, badline, k.cycle, vic->work_at);
        if (high == k.cycle) {
            k.check_from = careful ? 0 : first_ba_low(*vic, badline, k.cycle + 1, vic->work_at);
            return k;
        }
        k.waited += high - k.cycle;
        for (; log && k.cycle < high; ++k.cycle)
            log->push_back({vic->frames, k.line, k.cycle, address, 0, '-'});
        k.cycle = high;
    }
}

// What an access to the board hands back to the run's loop, in one of the
// host's registers: the byte read, the check cycle a write leaves or the
// interrupt chosen, and where the board's earliest interrupts changed, the
// first cycle of the line from which an interrupt may come.
struct board_answer {
    int value;
    int interrupt_cycle;
};

// The earliest interrupt as a cycle where it changed, else a mark that it
// did not.
constexpr int earliest_kept = INT_MIN;

board_answer answer(c64 &board, int value) {
    const bool changed = board.earliest_changed;
    board.earliest_changed = false;
    return {value, changed ? interrupt_cycle(board) : earliest_kept};
}

// Which interrupt, if any, the CPU takes after the instruction whose look
// was at position look, cycle c of the VIC's line: the NMI on its edge,
// whatever I says, else the IRQ while its line was low then. The VIC's
// halves are made up to the look first. Out of the run's loop, so that the
// loop's state stays in the host's registers.
[[gnu::noinline]] board_answer choose_interrupt(c64 *board, int c, long long poll,
                                                bool irq_masked) {
    run_vic_to(board->vic, c);
    interrupt_kind k = interrupt_kind::none;
    if (nmi_edge_by(*board, poll))
        k = interrupt_kind::nmi;
    else if (!irq_masked && irq_low_at(*board, poll))
        k = interrupt_kind::irq;
    forget_lines_to(*board, poll);
    return answer(*board, static_cast<int>(k));
}

[[gnu::noinline]] bool nmi_by_out_of_line(c64 *board, long long p) {
    return nmi_edge_by(*board, p);
}

[[gnu::noinline]] bool interrupt_can_come_out_of_line(const c64 *board, bool irq_masked) {
    return interrupt_can_come(*board, irq_masked);
}

[[gnu::noinline]] void note_interrupt_out_of_line(c64 *board, int c, interrupt_kind kind) {
    note_interrupt(*board->vic.watch, c, kind == interrupt_kind::nmi);
}

[[gnu::noinline]] kernal_end act_at_hook_out_of_line(c64 *board, std::uint16_t pc, std::uint8_t a) {
    return act_at_hook(*board, pc, a);
}

[[gnu::noinline]] int take_nmi_out_of_line(c64 *board) {
    take_nmi(*board);
    return interrupt_cycle(*board);
}

[[gnu::noinline]] board_answer read_board(c64 *board, int c, std::uint16_t address) {
    return answer(*board, read_io(*board, c, address));
}

[[gnu::noinline]] board_answer write_board(c64 *board, std::uint16_t *cells, int c,
                                           std::uint16_t address, std::uint8_t value) {
    return answer(*board, write_special(*board, cells, c, address, value));
}

// The system that owns the bus on the frame: the memory, the chips of the
// I/O area, and the clock, which is the VIC's raster. The VIC's half of a
// cycle comes before the CPU's access in it; it is made when an access
// needs it: at the check cycle, the first cycle in which BA may be low or the
// VIC has work, and at every access to the I/O area. Within an instruction,
// writes follow only stack writes, never a write to a register, so an
// unchecked one needs no new check cycle after a register's write.
template <bool logged, bool careful = false>
struct frame_bus : bus_clock<frame_bus<logged, careful>, logged, careful> {
    using base = bus_clock<frame_bus<logged, careful>, logged, careful>;
    using base::at, base::cells, base::check_from, base::line_cycles, base::log, base::lost,
        base::record, base::stalled;
    c64 *board; // at.line is its VIC's line once the clock is carried into it
    // The first cycle of the clock's line from which an interrupt may come,
    // as the board told it last, so that an instruction's end looks at the
    // board with one comparison.
    int interrupt_cycle;

    explicit frame_bus(machine &m)
        : base(m), board(&m.board),
          interrupt_cycle((note_earliest_interrupts(m.board), ::interrupt_cycle(m.board))) {}

    void take_answer(const board_answer &a) {
        if (a.interrupt_cycle != earliest_kept)
            interrupt_cycle = a.interrupt_cycle;
    }

    void store(machine &m) {
        base::store_clock(m);
    }

    // A cell of RAM or ROM gives its byte; one of the I/O area its chip's.
    std::uint8_t load(std::uint16_t address) {
        const std::uint16_t cell = cells[address];
        if (__builtin_expect(cell & io_bit, 0)) {
            const board_answer a = read_board(board, at.cycle, address);
            take_answer(a);
            return static_cast<std::uint8_t>(a.value);
        }
        return static_cast<std::uint8_t>(cell);
    }

    std::uint8_t peek(std::uint16_t address) const {
        return peek_cell(*board, cells, address);
    }

    // The byte a chip's register gives the opcode fetch at address, in the
    // fetch's own cycle: the clock waits for BA first, as the fetch will,
    // and the chip's state is made up to the cycle. The fetch's read after,
    // in the same cycle, finds the same; each access of the instruction
    // still looks.
    std::uint8_t opcode_of_chip(std::uint16_t address) {
        catch_up(address);
        check_from = 0;
        return load(address);
    }

    void carry_into_line() {
        if (at.cycle > line_cycles) {
            const int from = at.cycle;
            at = carried_into_line_out_of_line(&board->vic, at);
            check_from = 0;                     // the new line's is not known yet
            interrupt_cycle -= from - at.cycle; // as the lines moved on
        }
    }

    void catch_up(std::uint16_t address) {
        const frame_clock k = waited_for_ba<careful>(
            &board->vic, {static_cast<int>(at.line), at.cycle, check_from, 0}, address,
            logged ? log : nullptr);
        if (k.line != at.line) // the lines moved on
            interrupt_cycle -= at.cycle + k.waited - k.cycle;
        at = {k.line, k.cycle};
        check_from = k.check_from;
        if (k.waited) {
            stalled = true;
            lost += k.waited;
        }
    }

    // A write to RAM stores; one to the I/O area or under a ROM goes to the
    // board.
    template <bool checked> void write(std::uint16_t address, std::uint8_t value) {
        if (checked)
            carry_into_line();
        std::uint16_t &cell = cells[address];
        if (__builtin_expect(cell & (io_bit | rom_bit | port_bit | next_to_io_bit), 0)) {
            const board_answer a = write_board(board, cells, at.cycle, address, value);
            take_answer(a);
            check_from = std::min(check_from, a.value);
        } else
            cell = value | runnable_bit;
        record(address, value, 'W');
        ++at.cycle;
    }

    long long position() const {
        return position_in_line(board->vic, at.cycle); // at.line is the VIC's
    }

    long long frame() const {
        return board->vic.frames;
    }

    static constexpr bool interrupts = true;

    // The position of the instruction's look in the VIC's line as the clock
    // stands, the clock carried into the next line where the look is there.
    int poll_cycle(long long poll) {
        if (poll - (position() - at.cycle) > line_cycles)
            carry_into_line();
        return static_cast<int>(poll - (position() - at.cycle));
    }

    // Whether an interrupt may have been asked for by the look of the
    // instruction just run, as far as the chips' states tell without being
    // looked at: by the cycle before its last access at the latest. The
    // NMI whatever I says, the IRQ where it did not mask it.
    bool interrupt_may_come() const {
        return at.cycle - 2 >= interrupt_cycle;
    }
    bool may_come(bool irq_masked) const {
        const long long p = position() - 2;
        return p >= board->nmi_earliest || (!irq_masked && p >= board->irq_earliest);
    }

    interrupt_kind interrupt_at(long long poll, bool irq_masked) {
        const board_answer a = choose_interrupt(board, poll_cycle(poll), poll, irq_masked);
        take_answer(a);
        return static_cast<interrupt_kind>(a.value);
    }

    // Whether the NMI's edge came by the cycle at position p: then it takes
    // over the vector of the sequence being made.
    bool nmi_by(long long p) {
        return nmi_by_out_of_line(board, p);
    }

    void take_nmi() {
        interrupt_cycle = take_nmi_out_of_line(board);
    }

    bool interrupt_can_come(bool irq_masked) const {
        return interrupt_can_come_out_of_line(board, irq_masked);
    }

    // An interrupt's sequence begins at the next access, in the VIC's line,
    // for whoever watches the lines.
    void note_interrupt_start(interrupt_kind kind) {
        if (board->vic.watch) {
            carry_into_line();
            note_interrupt_out_of_line(board, at.cycle, kind);
        }
    }

    kernal_end act_at_hook(std::uint16_t pc, std::uint8_t a) {
        return act_at_hook_out_of_line(board, pc, a);
    }
};

bool branch_taken(const live_registers &r, mnemonic_id m);

// What a step works on: the CPU's registers and the system that owns the
// bus, where the compiler can keep them in registers for the length of a
// run.
template <class system> struct core {
    live_registers r;
    system bus;
    const decoded *decode;
    int s_at_start; // of the run; none, outside the bytes, for a step alone
    int return_to;  // SYS's return address, where the KERNAL handed over; -1 else
    // The cycles lost before the third access of the taken branch run last.
    long long lost_before_branch_third;
    // The position of the cycle by which the NMI's edge took over the vector
    // of the last BRK.
    long long vector_chosen;

    explicit core(machine &m)
        : r(live(m.r)), bus(m), decode(decodings().of), s_at_start(0x100), return_to(m.return_to),
          lost_before_branch_third(0), vector_chosen(0) {}

    // The position of the cycle before the access at which the instruction
    // at pc, just run, looked for an interrupt: its last, but the second of
    // a taken branch that crossed no page, which is a cycle and the third
    // access's waits before its last. BRK looks where it chose its vector,
    // as an interrupt's own sequence looks at none: an edge of the NMI after
    // that waits for the handler's first instruction.
    long long poll_position(std::uint16_t pc, const decoded &o) const {
        if (o.kind == op_kind::interrupt)
            return vector_chosen;
        const long long before_last = bus.position() - 2;
        const std::uint16_t next = static_cast<std::uint16_t>(pc + 2);
        // A branch leaves the flags it was taken by as they were.
        const bool early =
            o.kind == op_kind::branch && branch_taken(r, o.mnemonic) && !((r.pc ^ next) & 0xff00);
        return early ? before_last - 1 - (bus.lost - lost_before_branch_third) : before_last;
    }

    void store(machine &m) {
        m.r = stored_registers(r);
        bus.store(m);
    }
};

// The reads, by where they go. An instruction's own bytes, and the
// dummy reads in their page, look at the I/O area where the instruction
// does not run unchecked, as one that stands in it or next to it does not
// (runnable_with_care_bit); the zero page, the stack and the vectors are
// never the I/O area; any other address may be.
template <bool checked, class C> std::uint8_t fetch(C &m, std::uint16_t address) {
    return m.bus.template read<checked, checked>(address);
}

template <bool checked, class C> std::uint8_t read_page(C &m, std::uint16_t address) {
    return m.bus.template read<checked, false>(address);
}

template <bool checked, class C> std::uint8_t read_data(C &m, std::uint16_t address) {
    return m.bus.template read<checked, true>(address);
}

template <bool checked, class C> void bus_write(C &m, std::uint16_t address, std::uint8_t value) {
    m.bus.template write<checked>(address, value);
}

std::uint16_t word(std::uint8_t low, std::uint8_t high) {
    return static_cast<std::uint16_t>(low | high << 8);
}

void set_flag(live_registers &r, std::uint8_t flag, bool on) {
    r.p = static_cast<std::uint8_t>((r.p & ~flag) | (on ? flag : 0));
}

// Sets N and Z from the value, and gives it back.
std::uint8_t nz(live_registers &r, std::uint8_t v) {
    r.n = r.z = v;
    return v;
}

// ---- Operations, each written once ------------------------------------------

// ADC and SBC as the NMOS chip makes them, decimal mode included: there N
// and V come from the sum before its upper digit is corrected, Z from the
// binary sum, and SBC's flags all from the binary difference.
void adc(live_registers &r, std::uint8_t v) {
    const unsigned c = r.p & flag_c;
    const unsigned binary = r.a + v + c;
    if (!(r.p & flag_d)) {
        set_flag(r, flag_c, binary > 0xff);
        set_flag(r, flag_v, ~(r.a ^ v) & (r.a ^ binary) & 0x80);
        r.a = nz(r, static_cast<std::uint8_t>(binary));
        return;
    }
    unsigned low = (r.a & 0x0f) + (v & 0x0f) + c;
    if (low > 9)
        low += 6;
    unsigned sum = (low & 0x0f) + (r.a & 0xf0) + (v & 0xf0) + (low > 0x0f ? 0x10 : 0);
    r.z = static_cast<std::uint8_t>(binary);
    r.n = static_cast<std::uint8_t>(sum);
    set_flag(r, flag_v, ~(r.a ^ v) & (r.a ^ sum) & 0x80);
    if ((sum & 0x1f0) > 0x90)
        sum += 0x60;
    set_flag(r, flag_c, (sum & 0xff0) > 0xf0);
    r.a = static_cast<std::uint8_t>(sum);
}

void sbc(live_registers &r, std::uint8_t v) {
    const unsigned borrow = ~r.p & flag_c;
    const unsigned binary = r.a - v - borrow;
    set_flag(r, flag_c, binary < 0x100);
    set_flag(r, flag_v, (r.a ^ v) & (r.a ^ binary) & 0x80);
    nz(r, static_cast<std::uint8_t>(binary));
    if (!(r.p & flag_d)) {
        r.a = static_cast<std::uint8_t>(binary);
        return;
    }
    unsigned low = (r.a & 0x0f) - (v & 0x0f) - borrow;
    unsigned result = low & 0x10 ? ((low - 6) & 0x0f) | ((r.a & 0xf0) - (v & 0xf0) - 0x10)
                                 : (low & 0x0f) | ((r.a & 0xf0) - (v & 0xf0));
    if (result & 0x100)
        result -= 0x60;
    r.a = static_cast<std::uint8_t>(result);
}

void compare(live_registers &r, std::uint8_t reg, std::uint8_t v) {
    set_flag(r, flag_c, reg >= v);
    nz(r, static_cast<std::uint8_t>(reg - v));
}

std::uint8_t shift_left(live_registers &r, std::uint8_t v, bool rotate) {
    const bool c = r.p & flag_c;
    set_flag(r, flag_c, v & 0x80);
    return nz(r, static_cast<std::uint8_t>(v << 1 | (rotate && c)));
}

std::uint8_t shift_right(live_registers &r, std::uint8_t v, bool rotate) {
    const bool c = r.p & flag_c;
    set_flag(r, flag_c, v & 0x01);
    return nz(r, static_cast<std::uint8_t>(v >> 1 | (rotate && c ? 0x80 : 0)));
}

// ARR: AND, then ROR with flags of their own; in decimal mode the result is
// corrected digit by digit, as the NMOS chip does.
void arr(live_registers &r, std::uint8_t v) {
    const std::uint8_t t = r.a & v;
    const std::uint8_t c = (r.p & flag_c) ? 0x80 : 0;
    std::uint8_t result = static_cast<std::uint8_t>(t >> 1 | c);
    nz(r, result);
    if (!(r.p & flag_d)) {
        set_flag(r, flag_c, result & 0x40);
        set_flag(r, flag_v, ((result >> 6) ^ (result >> 5)) & 1);
        r.a = result;
        return;
    }
    set_flag(r, flag_v, (result ^ t) & 0x40);
    if ((t & 0x0f) + (t & 0x01) > 0x05)
        result = static_cast<std::uint8_t>((result & 0xf0) | ((result + 0x06) & 0x0f));
    const bool carry = (t & 0xf0) + (t & 0x10) > 0x50;
    if (carry)
        result = static_cast<std::uint8_t>((result & 0x0f) | ((result + 0x60) & 0xf0));
    set_flag(r, flag_c, carry);
    r.a = result;
}

// What the mnemonics that read their operand do with it.
void use(live_registers &r, mnemonic_id m, std::uint8_t v) {
    using M = mnemonic_id;
    switch (m) {
    case M::LDA:
        r.a = nz(r, v);
        break;
    case M::LDX:
        r.x = nz(r, v);
        break;
    case M::LDY:
        r.y = nz(r, v);
        break;
    case M::LAX:
        r.a = r.x = nz(r, v);
        break;
    case M::LAS:
        r.a = r.x = r.s = nz(r, v & r.s);
        break;
    case M::ADC:
        adc(r, v);
        break;
    case M::SBC:
        sbc(r, v);
        break;
    case M::AND:
        r.a = nz(r, r.a & v);
        break;
    case M::ORA:
        r.a = nz(r, r.a | v);
        break;
    case M::EOR:
        r.a = nz(r, r.a ^ v);
        break;
    case M::CMP:
        compare(r, r.a, v);
        break;
    case M::CPX:
        compare(r, r.x, v);
        break;
    case M::CPY:
        compare(r, r.y, v);
        break;
    case M::BIT:
        r.z = r.a & v;
        r.n = v;
        set_flag(r, flag_v, v & flag_v);
        break;
    case M::ANC:
        r.a = nz(r, r.a & v);
        set_flag(r, flag_c, r.a & 0x80);
        break;
    case M::ALR:
        r.a = shift_right(r, r.a & v, false);
        break;
    case M::ARR:
        arr(r, v);
        break;
    case M::SBX: {
        const std::uint8_t ax = r.a & r.x;
        set_flag(r, flag_c, ax >= v);
        r.x = nz(r, static_cast<std::uint8_t>(ax - v));
        break;
    }
    case M::ANE:
        r.a = nz(r, (r.a | 0xee) & r.x & v);
        break;
    case M::LXA:
        r.a = r.x = nz(r, (r.a | 0xee) & v);
        break;
    default:
        break; // NOP
    }
}

// What a read-modify-write makes of the byte it read, and the undocumented
// ones' second operation on the result.
std::uint8_t modify(live_registers &r, mnemonic_id m, std::uint8_t v) {
    using M = mnemonic_id;
    switch (m) {
    case M::ASL:
        return shift_left(r, v, false);
    case M::ROL:
        return shift_left(r, v, true);
    case M::LSR:
        return shift_right(r, v, false);
    case M::ROR:
        return shift_right(r, v, true);
    case M::INC:
        return nz(r, static_cast<std::uint8_t>(v + 1));
    case M::DEC:
        return nz(r, static_cast<std::uint8_t>(v - 1));
    case M::SLO:
        v = shift_left(r, v, false);
        r.a = nz(r, r.a | v);
        return v;
    case M::RLA:
        v = shift_left(r, v, true);
        r.a = nz(r, r.a & v);
        return v;
    case M::SRE:
        v = shift_right(r, v, false);
        r.a = nz(r, r.a ^ v);
        return v;
    case M::RRA:
        v = shift_right(r, v, true);
        adc(r, v);
        return v;
    case M::DCP:
        v = static_cast<std::uint8_t>(v - 1);
        compare(r, r.a, v);
        return v;
    default:
        v = static_cast<std::uint8_t>(v + 1);
        sbc(r, v);
        return v; // ISC
    }
}

void implied(live_registers &r, mnemonic_id m) {
    using M = mnemonic_id;
    switch (m) {
    case M::CLC:
        set_flag(r, flag_c, false);
        break;
    case M::SEC:
        set_flag(r, flag_c, true);
        break;
    case M::CLI:
        r.p_before_i_change = r.p;
        set_flag(r, flag_i, false);
        break;
    case M::SEI:
        r.p_before_i_change = r.p;
        set_flag(r, flag_i, true);
        break;
    case M::CLD:
        set_flag(r, flag_d, false);
        break;
    case M::SED:
        set_flag(r, flag_d, true);
        break;
    case M::CLV:
        set_flag(r, flag_v, false);
        break;
    case M::INX:
        r.x = nz(r, static_cast<std::uint8_t>(r.x + 1));
        break;
    case M::INY:
        r.y = nz(r, static_cast<std::uint8_t>(r.y + 1));
        break;
    case M::DEX:
        r.x = nz(r, static_cast<std::uint8_t>(r.x - 1));
        break;
    case M::DEY:
        r.y = nz(r, static_cast<std::uint8_t>(r.y - 1));
        break;
    case M::TAX:
        r.x = nz(r, r.a);
        break;
    case M::TAY:
        r.y = nz(r, r.a);
        break;
    case M::TXA:
        r.a = nz(r, r.x);
        break;
    case M::TYA:
        r.a = nz(r, r.y);
        break;
    case M::TSX:
        r.x = nz(r, r.s);
        break;
    default:
        r.s = r.x;
        break; // TXS
    }
}

bool branch_taken(const live_registers &r, mnemonic_id m) {
    using M = mnemonic_id;
    switch (m) {
    case M::BPL:
        return !(r.n & flag_n);
    case M::BMI:
        return r.n & flag_n;
    case M::BVC:
        return !(r.p & flag_v);
    case M::BVS:
        return r.p & flag_v;
    case M::BCC:
        return !(r.p & flag_c);
    case M::BCS:
        return r.p & flag_c;
    case M::BNE:
        return r.z != 0;
    default:
        return r.z == 0; // BEQ
    }
}

// ---- Addressing modes, each written once ---------------------------------

// The address the chip reads before it carries into the high byte: address's
// low byte in page's page.
std::uint16_t in_page_of(std::uint16_t page, std::uint16_t address) {
    return static_cast<std::uint16_t>((page & 0xff00) | (address & 0x00ff));
}

// Where an operand lies, and what the SH* stores need of how it was found:
// the high byte of the base address, and whether the index crossed a page.
struct effective {
    std::uint16_t address;
    std::uint8_t base_high;
    bool crossed;
};

// The address cycles of the mode, with their dummy reads. An indexed read
// reads the unfixed address only when the index crosses a page; a write or
// a read-modify-write always does.
template <bool checked, class C> effective address_of(C &m, address_mode mode, bool always_fixes) {
    live_registers &r = m.r;
    auto indexed = [&](std::uint16_t base, std::uint8_t index) {
        const std::uint16_t fixed = static_cast<std::uint16_t>(base + index);
        const bool crossed = (fixed ^ base) & 0xff00;
        if (crossed || always_fixes) { // the read before an indexed write
            m.bus.stalled = false;
            read_data<checked>(m, in_page_of(base, fixed));
        }
        return effective{fixed, static_cast<std::uint8_t>(base >> 8), crossed};
    };
    switch (mode) {
    case address_mode::zp:
        return {fetch<checked>(m, r.pc++), 0, false};
    case address_mode::zpx:
    case address_mode::zpy: {
        const std::uint8_t base = fetch<checked>(m, r.pc++);
        read_page<checked>(m, base);
        return {static_cast<std::uint8_t>(base + (mode == address_mode::zpx ? r.x : r.y)), 0,
                false};
    }
    case address_mode::abs: {
        const std::uint8_t low = fetch<checked>(m, r.pc++);
        return {word(low, fetch<checked>(m, r.pc++)), 0, false};
    }
    case address_mode::abx:
    case address_mode::aby: {
        const std::uint8_t low = fetch<checked>(m, r.pc++);
        const std::uint16_t base = word(low, fetch<checked>(m, r.pc++));
        return indexed(base, mode == address_mode::abx ? r.x : r.y);
    }
    case address_mode::izx: {
        const std::uint8_t pointer = fetch<checked>(m, r.pc++);
        read_page<checked>(m, pointer);
        const std::uint8_t at = static_cast<std::uint8_t>(pointer + r.x);
        const std::uint8_t low = read_page<checked>(m, at);
        return {word(low, read_page<checked>(m, static_cast<std::uint8_t>(at + 1))), 0, false};
    }
    default: { // izy
        const std::uint8_t pointer = fetch<checked>(m, r.pc++);
        const std::uint8_t low = read_page<checked>(m, pointer);
        const std::uint16_t base =
            word(low, read_page<checked>(m, static_cast<std::uint8_t>(pointer + 1)));
        return indexed(base, r.y);
    }
    }
}

// What a write stores. SHA, SHX, SHY and TAS store their register ANDed with
// the base address's high byte plus one, unless BA held back the read just
// before the write; across a page that value is the high byte of the address.
template <class C> std::uint8_t stored(C &m, mnemonic_id mn, effective &e) {
    live_registers &r = m.r;
    using M = mnemonic_id;
    std::uint8_t v = 0;
    switch (mn) {
    case M::STA:
        return r.a;
    case M::STX:
        return r.x;
    case M::STY:
        return r.y;
    case M::SAX:
        return r.a & r.x;
    case M::SHA:
        v = r.a & r.x;
        break;
    case M::SHX:
        v = r.x;
        break;
    case M::SHY:
        v = r.y;
        break;
    default: // TAS
        r.s = r.a & r.x;
        v = r.s;
        break;
    }
    if (!m.bus.stalled)
        v &= static_cast<std::uint8_t>(e.base_high + 1);
    if (e.crossed)
        e.address = word(static_cast<std::uint8_t>(e.address), v);
    return v;
}

std::uint16_t stack(const live_registers &r) {
    return static_cast<std::uint16_t>(0x100 | r.s);
}

template <bool checked, class C> void push(C &m, std::uint8_t v) {
    bus_write<checked>(m, stack(m.r), v);
    --m.r.s;
}

template <bool checked, class C> std::uint8_t pull(C &m) {
    ++m.r.s;
    return read_page<checked>(m, stack(m.r));
}

// The status as the chip keeps it, from the stack or as given: U always
// set, and no B, which exists only on the stack.
std::uint8_t status_kept(std::uint8_t v) {
    return static_cast<std::uint8_t>((v | flag_u) & ~flag_b);
}

// The status as PHP and BRK push it: B and U set.
std::uint8_t status_pushed(const live_registers &r) {
    return static_cast<std::uint8_t>(status(r) | flag_b | flag_u);
}

// The entry of BRK and of the interrupts, whose sequence began at position
// first: PC and the status given pushed, I set, and PC read from the
// vector: $fffa for the NMI, and for BRK and the IRQ too where the NMI's
// edge came by the sequence's fourth cycle, $fffe else.
template <bool checked, class C>
void enter(C &m, std::uint8_t pushed, long long first, interrupt_kind kind) {
    live_registers &r = m.r;
    push<checked>(m, static_cast<std::uint8_t>(r.pc >> 8));
    push<checked>(m, static_cast<std::uint8_t>(r.pc));
    m.vector_chosen = first + 3;
    const bool nmi = kind == interrupt_kind::nmi || m.bus.nmi_by(m.vector_chosen);
    if (nmi)
        m.bus.take_nmi();
    push<checked>(m, pushed);
    set_flag(r, flag_i, true);
    const std::uint16_t vector = nmi ? 0xfffa : 0xfffe;
    const std::uint8_t low = read_page<checked>(m, vector);
    r.pc = word(low, read_page<checked>(m, static_cast<std::uint16_t>(vector + 1)));
}

// An interrupt's sequence: two reads of PC, which stays, then the entry
// with B clear.
template <bool checked, class C> void interrupt(C &m, interrupt_kind kind) {
    const long long first = m.bus.position();
    read_data<checked>(m, m.r.pc);
    read_data<checked>(m, m.r.pc);
    enter<checked>(m, static_cast<std::uint8_t>((status(m.r) | flag_u) & ~flag_b), first, kind);
}

// The operations by kind, each making its accesses as the NMOS chip does,
// from the one after the opcode on; at is the instruction's address.

template <bool checked, class C> void run_read(C &m, const decoded &o) {
    live_registers &r = m.r;
    if (o.mode == address_mode::imm)
        use(r, o.mnemonic, fetch<checked>(m, r.pc++));
    else if (o.mode == address_mode::imp) // NOP
        fetch<checked>(m, r.pc);
    else
        use(r, o.mnemonic, read_data<checked>(m, address_of<checked>(m, o.mode, false).address));
}

template <bool checked, class C> void run_write(C &m, const decoded &o) {
    effective e = address_of<checked>(m, o.mode, true);
    const std::uint8_t v = stored(m, o.mnemonic, e);
    bus_write<checked>(m, e.address, v);
}

template <bool checked, class C> void run_modify(C &m, const decoded &o) {
    live_registers &r = m.r;
    if (o.mode == address_mode::acc) {
        fetch<checked>(m, r.pc);
        r.a = modify(r, o.mnemonic, r.a);
        return;
    }
    const std::uint16_t a = address_of<checked>(m, o.mode, true).address;
    const std::uint8_t v = read_data<checked>(m, a);
    bus_write<checked>(m, a, v); // the old value first, as the NMOS chip writes it
    bus_write<checked>(m, a, modify(r, o.mnemonic, v));
}

template <bool checked, class C> void run_pull(C &m, const decoded &o) {
    live_registers &r = m.r;
    fetch<checked>(m, r.pc);
    read_page<checked>(m, stack(r));
    const std::uint8_t v = pull<checked>(m);
    if (o.mnemonic == mnemonic_id::PLA) {
        r.a = nz(r, v);
    } else {
        r.p_before_i_change = r.p;
        set_status(r, status_kept(v));
    }
}

template <bool checked, class C> void run_call(C &m) {
    live_registers &r = m.r;
    const std::uint8_t low = fetch<checked>(m, r.pc++);
    read_page<checked>(m, stack(r));
    push<checked>(m, static_cast<std::uint8_t>(r.pc >> 8));
    push<checked>(m, static_cast<std::uint8_t>(r.pc));
    r.pc = word(low, fetch<checked>(m, r.pc));
}

// RTS and RTI: the run's return where S is what it was at the start.
template <bool checked, class C> step_end run_return(C &m, const decoded &o) {
    live_registers &r = m.r;
    const step_end result = r.s == m.s_at_start ? step_end::returned : step_end::none;
    fetch<checked>(m, r.pc);
    read_page<checked>(m, stack(r));
    if (o.mnemonic == mnemonic_id::RTI)
        set_status(r, status_kept(pull<checked>(m)));
    const std::uint8_t low = pull<checked>(m);
    r.pc = word(low, pull<checked>(m));
    if (o.mnemonic == mnemonic_id::RTS)
        read_data<checked>(m, r.pc++); // where it returns to: anywhere
    return result;
}

// BRK: its padding byte, then the entry with B set.
template <bool checked, class C> void run_brk(C &m) {
    const long long first = m.bus.position() - 1; // the opcode's cycle
    fetch<checked>(m, m.r.pc++);
    enter<checked>(m, status_pushed(m.r), first, interrupt_kind::irq);
}

// JMP, and a trap where it jumps to itself.
template <bool checked, class C> step_end run_jump(C &m, const decoded &o, std::uint16_t at) {
    live_registers &r = m.r;
    const std::uint8_t low = fetch<checked>(m, r.pc++);
    const std::uint16_t target = word(low, fetch<checked>(m, r.pc++));
    if (o.mode == address_mode::abs) {
        r.pc = target;
    } else { // the pointer's high byte comes from the same page
        const std::uint8_t to_low = read_data<checked>(m, target);
        r.pc =
            word(to_low,
                 read_data<checked>(m, in_page_of(target, static_cast<std::uint16_t>(target + 1))));
    }
    return r.pc == at ? step_end::trapped : step_end::none;
}

// A branch, and a trap where it is taken to itself.
template <bool checked, class C> step_end run_branch(C &m, const decoded &o, std::uint16_t at) {
    live_registers &r = m.r;
    const std::int8_t offset = static_cast<std::int8_t>(fetch<checked>(m, r.pc++));
    if (!branch_taken(r, o.mnemonic))
        return step_end::none;
    m.lost_before_branch_third = m.bus.lost; // for where it polls for an interrupt
    fetch<checked>(m, r.pc);
    const std::uint16_t target = static_cast<std::uint16_t>(r.pc + offset);
    if ((target ^ r.pc) & 0xff00)
        fetch<checked>(m, in_page_of(r.pc, target));
    r.pc = target;
    return target == at ? step_end::trapped : step_end::none;
}

// Runs the instruction whose opcode, at PC, decodes as o.
template <bool checked, class C> step_end execute(C &m, const decoded &o) {
    live_registers &r = m.r;
    const std::uint16_t at = r.pc;
    fetch<checked>(m, r.pc++); // the opcode, which o decodes
    switch (o.kind) {
    case op_kind::read:
        run_read<checked>(m, o);
        break;
    case op_kind::write:
        run_write<checked>(m, o);
        break;
    case op_kind::modify:
        run_modify<checked>(m, o);
        break;
    case op_kind::implied:
        fetch<checked>(m, r.pc);
        implied(r, o.mnemonic);
        break;
    case op_kind::push:
        fetch<checked>(m, r.pc);
        push<checked>(m, o.mnemonic == mnemonic_id::PHA ? r.a : status_pushed(r));
        break;
    case op_kind::pull:
        run_pull<checked>(m, o);
        break;
    case op_kind::call:
        run_call<checked>(m);
        break;
    case op_kind::ret:
        return run_return<checked>(m, o);
    case op_kind::interrupt:
        run_brk<checked>(m);
        break;
    case op_kind::jump:
        return run_jump<checked>(m, o, at);
    case op_kind::branch:
        return run_branch<checked>(m, o, at);
    case op_kind::jam:
        break; // never stepped
    }
    return step_end::none;
}

} // namespace

namespace {

// Memory as the code leaves it: each byte, runnable where the code put it.
std::vector<std::uint16_t> cells_of(const std::vector<std::uint8_t> &memory,
                                    const std::vector<std::uint8_t> &loaded) {
    std::vector<std::uint16_t> cells(0x10000);
    std::uint16_t *cell = cells.data();
    const std::uint8_t *byte = memory.data(), *code = loaded.data();
    for (std::size_t a = 0; a < 0x10000; ++a) // loaded is 0 or 1
        cell[a] = static_cast<std::uint16_t>(byte[a] | code[a] << 8);
    return cells;
}

// All of memory, as code may start anywhere where the KERNAL hands the
// machine over.
void make_runnable(std::vector<std::uint16_t> &cells) {
    std::transform(cells.begin(), cells.end(), cells.begin(), [](std::uint16_t cell) {
        return static_cast<std::uint16_t>(cell | runnable_bit);
    });
}

machine machine_with(std::vector<std::uint16_t> cells, const registers &r, int line_cycles,
                     machine_cycle at) {
    machine m = {};
    m.r = r;
    m.r.p = status_kept(m.r.p);
    m.cells = std::move(cells);
    m.line_cycles = line_cycles;
    m.at = at;
    m.return_to = -1;
    return m;
}

} // namespace

std::vector<std::uint8_t> memory_seen(const machine &m, std::uint16_t from, std::uint16_t to) {
    std::vector<std::uint8_t> bytes;
    for (unsigned a = from; a <= to; ++a)
        bytes.push_back(peek_cell(m.board, m.cells.data(), static_cast<std::uint16_t>(a)));
    return bytes;
}

machine machine_for(const std::vector<std::uint8_t> &memory,
                    const std::vector<std::uint8_t> &loaded, const registers &r,
                    const code_lines &lines, int start) {
    machine m = machine_with(cells_of(memory, loaded), r, lines.cycles, {0, start});
    m.lines = &lines;
    m.low = lines.ba_low[0];
    m.wait = lines.wait[0];
    m.origin = position(m);
    return m;
}

namespace {

// The machine as a KERNAL image's reset leaves it, the code then put in
// RAM and started at r.pc as SYS starts it: A, X, Y and P from $030c-$030f,
// SYS's return address pushed.
machine machine_after_reset(const std::vector<std::uint8_t> &memory,
                            const std::vector<std::uint8_t> &loaded, const registers &r,
                            const frame_start &start) {
    const std::vector<std::uint8_t> none(0x10000, 0);
    machine m = machine_with(cells_of(none, none), {0, 0, 0, 0xff, 0x24, 0},
                             model_of(start.model).cycles, {start.line, start.cycle});
    m.on_frame = true;
    make_runnable(m.cells);
    board_parts without_hooks = start.parts;
    without_hooks.kernal = false; // the KERNAL's entries do not act while it resets
    m.board = board_at(frame_at(start.model, start.registers, start.line, start.cycle, start.watch),
                       without_hooks, 0x2f, 0x37, m.cells.data());
    m.board.map.all_runnable = true;
    auto word_at = [&m](std::uint16_t a) {
        return static_cast<std::uint16_t>(byte_at(m, a) |
                                          byte_at(m, static_cast<std::uint16_t>(a + 1)) << 8);
    };
    m.r.pc = word_at(0xfffc);
    m.origin = position(m);
    const int basic = start.parts.basic_image ? 0xffcf : word_at(0xa000);
    m.reset_failed =
        run_machine(m, {0, reset_cycle_limit, basic, false}).kind != stop_kind::reached;
    c64 &b = m.board;
    hook_kernal(b, m.cells.data());
    b.printed.clear();
    for (std::size_t a = 0; a < 0x10000; ++a)
        if (loaded[a])
            store_byte(b, m.cells.data(), static_cast<std::uint16_t>(a), memory[a]);
    m.r.s = push_sys_return(b, m.cells.data(), m.r.s);
    m.r = {byte_at(m, 0x030c),
           byte_at(m, 0x030d),
           byte_at(m, 0x030e),
           m.r.s,
           status_kept(byte_at(m, 0x030f)),
           r.pc};
    m.return_to = sys_return;
    m.origin = position(m);
    count_frames_from_here(b.vic);
    note_earliest_interrupts(b);
    return m;
}

} // namespace

machine frame_machine_for(const std::vector<std::uint8_t> &memory,
                          const std::vector<std::uint8_t> &loaded, const registers &r,
                          const frame_start &start) {
    if (start.parts.kernal && start.parts.kernal_image)
        return machine_after_reset(memory, loaded, r, start);
    machine m = machine_with(cells_of(memory, loaded), r, model_of(start.model).cycles,
                             {start.line, start.cycle});
    m.on_frame = true;
    const bool kernal = start.parts.kernal;
    if (kernal)
        make_runnable(m.cells);
    // The 6510's port as a reset leaves it, or as IOINIT does, where the
    // code puts no byte.
    const std::uint8_t direction = loaded[0] ? memory[0] : 0x2f, data = loaded[1] ? memory[1]
                                                                        : kernal  ? 0xe7
                                                                                  : 0x37;
    m.board = board_at(frame_at(start.model, start.registers, start.line, start.cycle, start.watch),
                       start.parts, direction, data, m.cells.data());
    m.origin = position(m);
    if (kernal) {
        hand_over(m.board, m.cells.data(), m.origin);
        m.return_to = sys_return;
    }
    return m;
}

namespace {

template <class system> step_end step_core(machine &m) {
    core<system> c(m);
    const step_end done = execute<true>(c, c.decode[c.bus.peek(c.r.pc)]);
    c.store(m);
    return done;
}

template <bool logged> step_end step_on(machine &m) {
    return m.on_frame ? step_core<frame_bus<logged>>(m) : step_core<line_bus<logged>>(m);
}

} // namespace

step_end step(machine &m) {
    return m.bus ? step_on<true>(m) : step_on<false>(m);
}

namespace {

// The run, instruction by instruction, and the rules that end it, in their
// order.
template <bool logged, class system>
stop_reason run_core(machine &m, const run_limits &limits, step_visitor *each) {
    core<system> c(m);
    c.s_at_start = c.r.s;
    // The position at which the cycle limit ends the run.
    const long long last_position = limits.cycles + m.origin;
    // The limits are looked at after a run of instructions too short to
    // reach either of them before its end: no instruction takes longer than
    // its accesses, each after a wait for BA of at most a line. Careful, or
    // while an interrupt may come, after every instruction.
    const long long longest_instruction =
        static_cast<long long>(max_accesses) * (max_line_cycles + 1);
    long long steps_done = 0;
    auto instructions_to_check = [&] {
        const long long cycles_left = last_position - c.bus.position();
        long long n = system::every_access ? 1 : cycles_left / longest_instruction;
        if (limits.steps > 0)
            n = std::min(n, limits.steps - steps_done);
        return std::max<long long>(n, 1);
    };
    long long between_checks = instructions_to_check(), left_before_check = between_checks;
    auto end = [&](stop_kind kind, std::uint16_t at, long long limit) {
        c.store(m);
        return stop_reason{kind, at, limit, {}};
    };
    // An end that the KERNAL's entries make, before the instruction at at.
    auto end_by_kernal = [&](kernal_end e, std::uint16_t at) {
        c.store(m);
        const stop_kind kinds[] = {stop_kind::reset, stop_kind::reset, stop_kind::brk,
                                   stop_kind::basic, stop_kind::load};
        stop_reason why{kinds[static_cast<int>(e)], at, 0, {}};
        if (e == kernal_end::brk)
            why.at = brk_address(m.board, m.cells.data(), m.r.s);
        if (e == kernal_end::load)
            why.name = load_name(m.board, m.cells.data());
        return why;
    };
    // The step about to start at first; lost holds the cycles lost so far.
    auto step_from = [&](machine_cycle first, std::uint16_t pc, std::uint8_t opcode,
                         interrupt_kind entry) {
        return run_step{
            c.bus.frame(), first, pc, {opcode, 0, 0},
               entry, { },
               nullptr, 0, c.bus.lost
        };
    };
    // An instruction or an interrupt's sequence just made, with what it left
    // and its bus, to whoever lists the run; st.lost held the cycles lost
    // before it.
    auto hand_on = [&](run_step &st) {
        c.store(m);
        st.after = m.r;
        st.bus = m.bus->data();
        st.accesses = static_cast<int>(m.bus->size());
        st.lost = m.lost - st.lost;
        (*each)(st);
        m.bus->clear();
    };
    // --until's address, armed once an instruction has run where it is the
    // entry's: the first run between checks is then that instruction alone. A run with
    // --until takes the loop that lists, whether or not it lists.
    int until = limits.until == c.r.pc ? -1 : limits.until;
    if (until < 0)
        between_checks = left_before_check = 1;
    // The trap the code waited in last, and whether an interrupt came since.
    int trap_pc = -1;
    bool interrupted = false;
    // An instruction with care at pc (next to the I/O area, in it, or at a
    // KERNAL entry): each of its accesses looks, the check cycle now; where
    // the KERNAL acts, it does so first, and may end the run; a chip's
    // register gives the opcode that it holds.
    auto start_with_care = [&](std::uint16_t pc, std::uint16_t cell, std::uint8_t &byte) {
        c.bus.check_from = 0;
        if (cell & hook_bit) {
            const kernal_end e = c.bus.act_at_hook(pc, c.r.a);
            if (e != kernal_end::none)
                return e;
        }
        if (cell & io_bit)
            byte = c.bus.opcode_of_chip(pc);
        return kernal_end::none;
    };
    // Whether the run goes on after a return or a trap at pc. A trap where
    // an interrupt can come is the code waiting for it: the run ends there
    // only after an interrupt came since it last waited in the same trap,
    // unless the run is given its end.
    // Handed over by the KERNAL, the code returns where SYS's return
    // address takes it.
    auto goes_on_after = [&](step_end done, std::uint16_t pc) {
        const bool waits = done == step_end::trapped
                               ? c.bus.interrupt_can_come((c.r.p & flag_i) != 0) &&
                                     (limits.wait_in_traps || !(pc == trap_pc && interrupted))
                               : c.return_to >= 0 && c.r.pc != c.return_to;
        if (waits && done == step_end::trapped) {
            trap_pc = pc;
            interrupted = false;
        }
        return waits;
    };
    // The interrupt that comes after the instruction at pc, decoded as o,
    // if any: one asked for by the cycle before the access the instruction
    // polls at, the NMI by its edge, the IRQ by its line while I was clear
    // (CLI, SEI and PLP change I after the poll).
    auto interrupt_after = [&](std::uint16_t pc, const decoded &o) {
        // cppcheck-suppress knownConditionTrueFalse ; always true on the line alone
        if (!(system::interrupts && c.bus.interrupt_may_come() &&
              c.bus.may_come(irq_masked(c.r, o))))
            return interrupt_kind::none;
        return c.bus.interrupt_at(c.poll_position(pc, o), irq_masked(c.r, o));
    };
    for (;;) {
        const std::uint16_t pc = c.r.pc;
        if (logged && pc == until)
            return end(stop_kind::reached, pc, 0);
        const std::uint16_t cell = c.bus.cells[pc];
        // An instruction starts only in RAM that the code or the run wrote:
        // a register's cell has no runnable_bit.
        const machine_cycle start = logged ? c.bus.where() : c.bus.at;
        std::uint8_t byte = static_cast<std::uint8_t>(cell);
        if (__builtin_expect(!(cell & runnable_bit), 0)) {
            if (!(cell & runnable_with_care_bit))
                return end(stop_kind::ended, pc, 0);
            const kernal_end e = start_with_care(pc, cell, byte);
            if (e != kernal_end::none)
                return end_by_kernal(e, pc);
        }
        const decoded &o = c.decode[byte];
        if (o.kind == op_kind::jam)
            return end(stop_kind::jam, pc, 0);
        run_step st = step_from(start, pc, byte, interrupt_kind::none);
        if (logged) {
            st.bytes[1] = c.bus.peek(static_cast<std::uint16_t>(pc + 1));
            st.bytes[2] = c.bus.peek(static_cast<std::uint16_t>(pc + 2));
        }
        // Where even the longest instruction ends before the check cycle, its
        // accesses need not look at BA or the line's end.
        const bool unchecked = c.bus.ends_before_check(max_accesses);
        // cppcheck-suppress knownConditionTrueFalse ; false in the careful twin alone
        const step_end done = unchecked ? execute<false>(c, o) : execute<true>(c, o);
        if (logged && each)
            hand_on(st);
        if (--left_before_check == 0) {
            until = limits.until;
            steps_done += between_checks;
            if (steps_done == limits.steps)
                return end(stop_kind::steps, pc, limits.steps);
            if (c.bus.position() >= last_position)
                return end(stop_kind::cycles, pc, limits.cycles);
            between_checks = left_before_check = instructions_to_check();
        }
        if (done != step_end::none && !goes_on_after(done, pc))
            return end(done == step_end::returned ? stop_kind::returned : stop_kind::trapped, pc,
                       0);
        const interrupt_kind kind = interrupt_after(pc, o);
        if (kind != interrupt_kind::none) {
            run_step entry = step_from(logged ? c.bus.where() : c.bus.at, c.r.pc, 0, kind);
            c.bus.note_interrupt_start(kind);
            interrupt<true>(c, kind);
            interrupted = true;
            if (logged && each)
                hand_on(entry);
            // The sequence is no instruction for --steps; the cycle limit is
            // looked at after it as after one.
            steps_done += between_checks - left_before_check;
            if (c.bus.position() >= last_position)
                return end(stop_kind::cycles, entry.pc, limits.cycles);
            between_checks = left_before_check = instructions_to_check();
        }
    }
}

// Flattened: with every step's reads and writes inline, the machine's state
// stays in the host's registers, which a run of millions of cycles needs. A
// run that is listed spends its time in the listing.
[[gnu::flatten]] stop_reason run_quiet(machine &m, const run_limits &limits) {
    return run_core<false, line_bus<false>>(m, limits, nullptr);
}

[[gnu::flatten]] stop_reason run_quiet_on_frame(machine &m, const run_limits &limits) {
    return run_core<false, frame_bus<false>>(m, limits, nullptr);
}

// The run that hands each step on: the bus of each, kept here while it is
// listed.
template <bool careful>
stop_reason run_listed(machine &m, const run_limits &limits, step_visitor *each) {
    std::vector<bus_cycle> log;
    m.bus = each ? &log : nullptr;
    stop_reason why = m.on_frame ? run_core<true, frame_bus<true, careful>>(m, limits, each)
                                 : run_core<true, line_bus<true, careful>>(m, limits, each);
    m.bus = nullptr;
    return why;
}

} // namespace

stop_reason run_machine(machine &m, const run_limits &limits, step_visitor *each) {
    if (each || limits.until >= 0)
        return run_listed<false>(m, limits, each);
    return m.on_frame ? run_quiet_on_frame(m, limits) : run_quiet(m, limits);
}

stop_reason run_machine_careful(machine &m, const run_limits &limits, step_visitor *each) {
    return run_listed<true>(m, limits, each);
}
