#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "args.h"
#include "asm/assembler.h"
#include "asm/prg.h"
#include "assembler_tool.h"
#include "cpu/cpu.h"
#include "cpu/run.h"
#include "cpu/trace.h"
#include "printed.h"
#include "report/run_listing.h"
#include "run_text.h"

#ifndef SINGLE_STEP_DIR
#error "SINGLE_STEP_DIR names the folder of the single-step tests"
#endif

namespace {

// Just enough JSON for the single-step tests: numbers, strings, arrays and
// objects.
struct json {
    enum kind { number, string, array, object } kind = number;
    long long value = 0;
    std::string text;
    std::vector<json> items;
    std::map<std::string, json> fields;

    const json &operator[](const std::string &name) const {
        return fields.at(name);
    }
};

struct json_reader {
    const std::string &s;
    std::size_t at = 0;

    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t'))
            ++at;
    }
    json read() {
        blanks();
        json j;
        if (s[at] == '[' || s[at] == '{') {
            const bool is_object = s[at] == '{';
            j.kind = is_object ? json::object : json::array;
            ++at;
            for (blanks(); s[at] != ']' && s[at] != '}'; blanks()) {
                if (is_object) {
                    const std::string name = read().text;
                    blanks();
                    ++at; // ':'
                    j.fields[name] = read();
                } else {
                    j.items.push_back(read());
                }
                blanks();
                if (s[at] == ',')
                    ++at;
            }
            ++at;
        } else if (s[at] == '"') {
            j.kind = json::string;
            const std::size_t end = s.find('"', at + 1);
            j.text = s.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            j.value = std::strtoll(s.c_str() + at, nullptr, 10);
            while (at < s.size() && (s[at] == '-' || (s[at] >= '0' && s[at] <= '9')))
                ++at;
        }
        return j;
    }
};

json read_json(const std::string &text) {
    json_reader r{text};
    return r.read();
}

std::string hex(long long v, int digits) {
    char out[8];
    std::snprintf(out, sizeof out, "%0*llx", digits, v);
    return out;
}

// What busgraf prints of one single-step test: the source is the test's
// bytes as .byte at their addresses, the run starts at the test's PC with
// its registers, and stops after one instruction.
struct single_step {
    std::string bus;       // the --bus rows, without the line and cycle
    std::string registers; // the listing's a x y s p
    std::vector<std::uint8_t> memory;
    long long pc; // after the step
};

single_step run_single_step(const json &t) {
    const json &in = t["initial"];
    std::string source;
    for (const json &cell : in["ram"].items)
        source += "* = $" + hex(cell.items[0].value, 4) + "\n .byte $" +
                  hex(cell.items[1].value, 2) + "\n";
    program p;
    code_error e;
    EXPECT_TRUE(assemble(source, true, text(), purpose::run, p, e)) << e.reason.c_str();
    registers r = {0, 0, 0, 0xff, 0x24, 0};
    const std::string regs =
        "a=" + std::to_string(in["a"].value) + ",x=" + std::to_string(in["x"].value) +
        ",y=" + std::to_string(in["y"].value) + ",s=" + std::to_string(in["s"].value) +
        ",p=" + std::to_string(in["p"].value);
    EXPECT_TRUE(read_registers(regs.c_str(), r.a, r.x, r.y, r.s, r.p));
    long entry = 0;
    EXPECT_TRUE(read_number(("$" + hex(in["pc"].value, 4)).c_str(), 0xffff, entry));
    r.pc = static_cast<std::uint16_t>(entry);
    const code_lines lines = lines_of(settings{});
    const machine m = machine_for(p.memory, p.loaded, r, lines, 1);
    const run_limits one = {1, default_cycle_limit, -1, false};
    single_step out;
    const std::string bus = run_bus_text(m, one);
    for (std::size_t at = bus.find('\n') + 1; at < bus.size();) { // past the header
        const std::size_t end = bus.find('\n', at);
        const std::string row = bus.substr(at, end - at);
        out.bus += row.substr(row.find(',', row.find(',') + 1) + 1) + ";";
        at = end + 1;
    }
    const std::string listing = run_listing_text(settings{}, m, one);
    const std::size_t row = listing.find('\n') + 1;
    out.registers = listing.substr(row + 52, 14);
    machine after = m;
    run_machine(after, one);
    out.pc = after.r.pc;
    for (std::uint16_t c : after.cells)
        out.memory.push_back(static_cast<std::uint8_t>(c));
    return out;
}

std::string expected_bus(const json &t) {
    std::string bus;
    for (const json &c : t["cycles"].items)
        bus += hex(c.items[0].value, 4) + "," + hex(c.items[1].value, 2) + "," +
               (c.items[2].text == "read" ? "R" : "W") + ";";
    return bus;
}

std::string expected_registers(const json &f) {
    return hex(f["a"].value, 2) + " " + hex(f["x"].value, 2) + " " + hex(f["y"].value, 2) + " " +
           hex(f["s"].value, 2) + " " + hex(f["p"].value, 2);
}

} // namespace

// Every test of the sample of the public single-step tests of the NMOS 6502
// (every documented opcode and the stable undocumented ones): the bus cycle
// by cycle, the registers after the instruction and the memory it leaves.
TEST(Cpu, PassesTheSingleStepTests) {
    int ran = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        const std::string path = std::string(SINGLE_STEP_DIR) + "/" + hex(opcode, 2) + ".json";
        const std::string tests = file_text(path);
        if (tests.empty())
            continue; // left out of the sample
        int failures = 0;
        for (const json &t : read_json(tests).items) {
            const single_step got = run_single_step(t);
            ++ran;
            const json &final_state = t["final"];
            bool good = got.bus == expected_bus(t) &&
                        got.registers == expected_registers(final_state) &&
                        got.pc == final_state["pc"].value;
            for (const json &cell : final_state["ram"].items)
                good = good && got.memory[static_cast<std::size_t>(cell.items[0].value)] ==
                                   cell.items[1].value;
            if (!good && ++failures <= 2)
                ADD_FAILURE() << t["name"].text << ": bus " << got.bus << " want "
                              << expected_bus(t) << "; registers " << got.registers << " want "
                              << expected_registers(final_state) << "; pc " << got.pc << " want "
                              << final_state["pc"].value;
        }
    }
    EXPECT_GT(ran, 0) << "no single-step test found in " << SINGLE_STEP_DIR;
}

namespace {

// The bus text of each instruction a run makes.
std::vector<std::string> run_bus_rows(const settings &s, const std::string &source, int start) {
    program p;
    code_error e;
    EXPECT_TRUE(assemble(source, false, text(), purpose::run, p, e)) << e.reason.c_str();
    const registers r = {0, 0, 0, 0xff, 0x24, p.instructions.front().address};
    const code_lines lines = lines_of(s);
    machine m = machine_for(p.memory, p.loaded, r, lines, start);
    std::vector<std::string> rows;
    run_machine(m, {0, default_cycle_limit, -1, false}, [&](const run_step &st) {
        std::string row = std::to_string(st.first.line) + " " + std::to_string(st.first.cycle) +
                          " " + std::to_string(st.bus[st.accesses - 1].cycle) + " ";
        for (int k = 0; k < st.accesses; ++k)
            row += st.bus[k].access;
        rows.push_back(row);
    });
    return rows;
}

// The same of the trace of a list of instructions.
std::vector<std::string> trace_rows(const settings &s, const std::string &source, int start) {
    program p;
    code_error e;
    EXPECT_TRUE(assemble(source, false, text(), purpose::trace, p, e)) << e.reason.c_str();
    std::vector<std::string> rows;
    run_program(lines_of(s), p, start, [&](const instruction &ins, const instruction_run &run) {
        std::string row = std::to_string(run.first.line) + " " + std::to_string(run.first.cycle) +
                          " " + std::to_string(run.last) + " ";
        for (int a = 0; ins.accesses[a] != '\0'; ++a)
            row += std::string(static_cast<std::size_t>(run.stalls[a]), '-') + ins.accesses[a];
        rows.push_back(row);
    });
    return rows;
}

} // namespace

// Routines whose branches and page crossings the run decides, against the
// trace of the same instructions unrolled, with "taken" and "cross" set by
// hand: their cycles, stalls and bus texts are the same.
TEST(Cpu, RunsAsTheTraceOfItsInstructions) {
    struct routine {
        settings line;
        int start;
        const char *run;
        const char *trace;
    } table[] = {
  // a timing loop across a badline with sprite 0
        {{true, 1, false, model_id::vic_6569},
         8,  "ldx #3; l: dex; bne l; inc $d020; rts",
         "ldx #3; dex; bne l taken; dex; bne l taken; dex; bne l; inc $d020; rts"        },
 // jsr and rts, and the return that ends the run
        {{false, 0xff, false, model_id::vic_6567r8},
         50, "jsr sub; sta $d021; rts; sub: inc $d020; rts",
         "jsr sub; inc $d020; rts; sta $d021; rts"                                       },
 // an indexed read that crosses a page for X = 4 alone
        {{false, 4, false, model_id::vic_6569},
         1,  "ldx #4; l: lda $10fc,x; dex; bpl l; rts",
         "ldx #4; lda $10fc,x cross; dex; bpl l taken; lda $10fc,x; dex; bpl l taken;"
         "lda $10fc,x; dex; bpl l taken; lda $10fc,x; dex; bpl l taken; lda $10fc,x; dex; bpl l;"
         "rts"                                                                           },
 // a branch taken across a page
        {{true, 0, false, model_id::vic_6567r56a},
         60, "* = $c0f0; ldy #2; l: dey; bne far; rts; * = $c110; far: jmp l",
         "ldy #2; dey; bne far taken cross; jmp l; dey; bne far; rts"                    },
 // jmp ($10ff) takes its high byte from $1000, not $1100
        {{false, 0, false, model_id::vic_6569},
         1,  "lda #0; sta $10ff; lda #$c1; sta $1000; lda #$c2; sta $1100; jmp ($10ff);"
         "* = $c100; inc $d020; rts; * = $c200; rts",               "lda #0; sta $10ff; lda #$c1; sta $1000; lda #$c2; sta $1100; jmp ($10ff);"
         "inc $d020; rts"},
 // decimal arithmetic, and a trap
        {{true, 0, false, model_id::vic_6569},
         10, "sed; clc; lda #$19; adc #$28; sta $d020; cld; jmp *",
         "sed; clc; lda #$19; adc #$28; sta $d020; cld; jmp x"                           },
    };
    for (const routine &r : table)
        EXPECT_EQ(trace_rows(r.line, r.trace, r.start), run_bus_rows(r.line, r.run, r.start))
            << r.run;
}

// Every opcode makes the reads and writes of its kind in its mode, as the
// trace's table gives them: a taken branch and a read whose index crosses
// a page one read more.
TEST(Cpu, MakesTheAccessesOfTheTable) {
    const code_lines lines = lines_of(settings{});
    for (int b = 0; b < 256; ++b) {
        const opcode &o = opcode_of(static_cast<std::uint8_t>(b));
        const op_kind kind = info_of(o.mnemonic).kind;
        if (kind == op_kind::jam)
            continue;
        for (const bool cross : {false, true}) {
            // y and x take a base of $c0fe across a page; a branch back by 2
            // crosses from $c100 to $c0fe.
            std::vector<std::uint8_t> memory(0x10000, 0), loaded(0x10000, 1);
            memory[0xc100] = static_cast<std::uint8_t>(b);
            memory[0xc101] = o.mode == address_mode::rel ? 0xfc : 0xfe;
            memory[0xc102] = 0xc0;
            memory[0x00fe] = 0xfe; // (zp),y points at $c0fe too
            memory[0x00ff] = 0xc0;
            const std::uint8_t index = cross ? 2 : 0;
            for (const std::uint8_t p : {std::uint8_t{0x00}, std::uint8_t{0xff}}) {
                machine m =
                    machine_for(memory, loaded, {0, index, index, 0xff, p, 0xc100}, lines, 1);
                std::vector<bus_cycle> bus;
                m.bus = &bus;
                step(m);
                std::string got, want = accesses_of(kind, o.mode);
                for (const bus_cycle &c : bus)
                    got += c.access;
                const bool taken = kind == op_kind::branch && m.r.pc != 0xc102;
                const bool crossed = cross && reads_across_pages(kind, o.mode);
                want += std::string(taken + (taken && m.r.pc < 0xc100) + crossed, 'R');
                EXPECT_EQ(want, got) << "opcode " << b << (cross ? " across a page" : "");
            }
        }
    }
}

// SHA, SHX, SHY and TAS store their register ANDed with the base address's
// high byte plus one; across a page that is the high byte of the address;
// and where BA held back the read before the write, the AND drops out.
TEST(Cpu, StoresTheUnstableOnesAsTheC64Does) {
    struct store_case {
        const char *code;
        std::uint8_t x, y;
        bool badline; // the read before the write falls where BA is low
        std::uint16_t address;
        std::uint8_t value;
    } table[] = {
        {"shx $1200,y", 0xff, 0x00, false, 0x1200, 0x13},
        {"shx $1200,y", 0xff, 0x00, true,  0x1200, 0xff},
        {"shy $12f0,x", 0x20, 0xff, false, 0x1310, 0x13},
        {"shx $12f0,y", 0x05, 0x20, false, 0x0110, 0x01},
        {"sha $1200,y", 0x0f, 0x00, false, 0x1200, 0x03},
        {"tas $1200,y", 0xff, 0x00, false, 0x1200, 0x13},
    };
    for (const store_case &t : table) {
        program p;
        code_error e;
        ASSERT_TRUE(assemble(t.code, false, text(), purpose::run, p, e)) << t.code;
        const code_lines lines = lines_of(settings{t.badline, 0, false, model_id::vic_6569});
        // From cycle 9 the read before the write falls in cycle 12, where a
        // badline's BA is low.
        machine m = machine_for(p.memory, p.loaded, {0x33, t.x, t.y, 0xff, 0x24, 0xc000}, lines, 9);
        step(m);
        EXPECT_EQ(t.value, byte_at(m, t.address)) << t.code << ' ' << t.badline;
        if (std::string(t.code).rfind("tas", 0) == 0) {
            EXPECT_EQ(0x33 & t.x, m.r.s);
        }
    }
}

namespace {

// The run listing of a machine from the entry named.
std::string listing_from(const std::vector<std::uint8_t> &memory,
                         const std::vector<std::uint8_t> &loaded, std::uint16_t entry) {
    const code_lines lines = lines_of(settings{true, 3, false, model_id::vic_6569});
    const machine m = machine_for(memory, loaded, {0, 0, 0, 0xff, 0x24, entry}, lines, 5);
    return run_listing_text(settings{true, 3, false, model_id::vic_6569}, m,
                            {0, default_cycle_limit, -1, false});
}

// A source that 64tass and ACME both read, with a BASIC line for its SYS.
const char basic_program[] = R"(* = $0801
        .word next, 10
        .byte $9e
        .text "2061"
        .byte 0
next    .word 0
start   ldx #4
loop    dex
        bne loop
        jsr irq
        rts
irq     inc $d020
        rts
)";

// Assembles the source with the command, which has {in}, {prg} and
// {labels} in it, and runs the program file it writes from its SYS and from
// the label "irq": both as busgraf's own run of the source gives them.
void check_program_file(const std::string &command, const std::string &source) {
    const assembled_files files = run_assembler(command, source);
    ASSERT_TRUE(files.ran) << command;
    prg file;
    const char *reason = nullptr;
    ASSERT_TRUE(read_prg(files.out, file, reason));
    const std::vector<label> names = read_labels(files.labels);
    const auto irq =
        std::find_if(names.begin(), names.end(), [](const label &l) { return l.name == "irq"; });
    ASSERT_NE(names.end(), irq);

    program p;
    code_error e;
    std::vector<code_error> warnings;
    source_settings how;
    how.names = {"start", "irq"};
    ASSERT_TRUE(assemble(basic_program, true, text(), how, purpose::run, p, e, warnings))
        << e.reason.c_str();
    EXPECT_EQ(0x080d, file.start);
    EXPECT_EQ(listing_from(p.memory, p.loaded, p.names.at("start")),
              listing_from(file.memory, file.loaded, file.start));
    EXPECT_EQ(listing_from(p.memory, p.loaded, p.names.at("irq")),
              listing_from(file.memory, file.loaded, irq->address));
}

} // namespace

TEST(ProgramFile, RunsAs64tassWritesIt) {
    if (!have_tool("64tass"))
        GTEST_SKIP() << "64tass is not installed";
    check_program_file("64tass --m6502 -C -q -o {out} --vice-labels -l {labels} {in}",
                       basic_program);
}

TEST(ProgramFile, RunsAsAcmeWritesIt) {
    if (!have_tool("acme"))
        GTEST_SKIP() << "acme is not installed";
    std::string source = basic_program;
    for (const char *from : {".word", ".byte", ".text"}) {
        for (std::size_t at; (at = source.find(from)) != std::string::npos;)
            source.replace(at, 1, "!");
    }
    check_program_file("acme --cpu 6510 -f cbm -o {out} --vicelabels {labels} {in}", source);
}

namespace {

struct twin_case {
    bool frame;
    model_id model;
    std::uint8_t sprites; // -s, $d015 on the frame
    bool badline;         // off the frame
    int line;             // on the frame
    int start;
    const char *vic; // on the frame: --vic's items, or null
    const char *source;
};

machine twin_machine(const twin_case &t, const program &p, const code_lines &lines,
                     vic_watch *watch = nullptr) {
    const registers r = {0, 0, 0, 0xff, 0x24, p.instructions.front().address};
    if (!t.frame)
        return machine_for(p.memory, p.loaded, r, lines, t.start);
    frame_start f = {
        t.model,
        kernal_registers(),
        t.line,
        t.start,
        {cia_model::old_6526, nullptr, false, false, false},
        watch
    };
    f.registers.reg[0x15] = t.sprites;
    unsigned long long given = 0;
    EXPECT_EQ(nullptr, t.vic ? read_vic_items(t.vic, f.registers.reg, given) : nullptr);
    return frame_machine_for(p.memory, p.loaded, r, f);
}

} // namespace

// The fast run, which runs an instruction unchecked where it ends before
// the check cycle and looks at the limits after stretches, against its slow
// twin, which looks at BA and the VIC at every access and at the limits
// after every instruction: the listings, the buses and the quiet totals
// are the same.
TEST(Cpu, RunsAsItsCarefulTwin) {
    const twin_case table[] = {
        {false, model_id::vic_6569,     1,    false, 0,   42, nullptr,                               "ldx #0; lda ($12,x); rts"},
        {false, model_id::vic_6569,     0xff, true,  0,   5,  nullptr,
         "ldy #9; l: lda $10fc,y; sta $20,x; inc $d020; dey; bne l; rts"                                                       },
        {false, model_id::vic_6567r8,   0x81, true,  0,   60, nullptr,
         "ldx #20; l: jsr s; dex; bne l; rts; s: pha; pla; rts"                                                                },
        {true,  model_id::vic_6569,     1,    false, 50,  45, "$d001=$32",
         "w: lda $d012; cmp #$33; bne w; inc $d020; lda $d012; rts"                                                            },
        {true,  model_id::vic_6569,     0x89, false, 60,  30, "$d001=$46,$d007=$48,$d017=$08",
         "ldy #3; l: dex; bne l; dey; bne l; rts"                                                                              },
        {true,  model_id::vic_6567r8,   0,    false, 40,  1,  "$d011=$1b",
         "ldx #40; l: lda $d012; and #7; ora #$18; sta $d011; w: cmp $d012; bne w; dex; bne l; "
         "rts"                                                                                                                 },
        {true,  model_id::vic_6569,     0,    false, 49,  15, nullptr,
         "lda #$19; sta $d011; nop; lda #$1b; sta $d011; nop; rts"                                                             },
        {true,  model_id::vic_6569,     0,    false, 310, 50, "$d011=$1b,$d012=2",
         "w: lda $d019; beq w; sta $d019; lda #$34; sta $01; lda $d012; rts"                                                   },
        {true,  model_id::vic_6569,     0,    false, 120, 30, "$d011=$1b,$d012=$80,$d01a=1",
         "cli; l: inx; jmp l; * = $c200; h: inc $d020; asl $d019; rti; * = $fffe; .word h"                                     },
        {true,  model_id::vic_6567r8,   1,    false, 50,  40, "$d011=$1b,$d012=51,$d01a=1,$d001=50",
         "cli; l: bne l; * = $c200; h: lda $d012; rti; * = $fffe; .word h"                                                     },
        {true,  model_id::vic_6567r56a, 1,    false, 71,  10, "$d001=$46,$d017=1,$d011=$0b",
         "lda #0; sta $d017; ldy #2; l: dex; bne l; dey; bne l; rts"                                                           },
 // The lower and upper border opened once, closed in the next frame;
  // DEN set after line 51's compare, which clears the vertical border
  // flip-flop only a frame later; the side border opened in lines 100
  // to 104 and closed after; a run from the middle of a badline; CSEL
  // changed all the time.
        {true,  model_id::vic_6569,     0,    false, 248, 10, nullptr,
         "lda #$f9; w: cmp $d012; bne w; lda #$13; sta $d011; lda #$fc; v: cmp $d012; bne v; "
         "lda #$1b; sta $d011; l: inx; jmp l"                                                                                  },
        {true,  model_id::vic_6569,     0,    false, 50,  10, "$d011=$0b",
         "lda #60; w: cmp $d012; bne w; lda #$1b; sta $d011; l: inx; jmp l"                                                    },
        {true,  model_id::vic_6569,     0,    false, 100, 48, nullptr,
         "ldx #5; l: lda #$c0; sta $d016; lda #$c8; sta $d016; ldy #9; d: dey; bne d; dex; bne l; "
         "i: inx; jmp i"                                                                                                       },
        {true,  model_id::vic_6569,     0,    false, 99,  30, nullptr,                               "l: inx; jmp l"           },
        {true,  model_id::vic_6569,     0,    false, 100, 20, nullptr,
         "l: lda #$c0; sta $d016; lda #$c8; sta $d016; nop; jmp l"                                                             },
    };
    for (const twin_case &t : table) {
        program p;
        code_error e;
        ASSERT_TRUE(assemble(t.source, false, text(), purpose::run, p, e)) << e.reason.c_str();
        const settings s = {t.badline, t.sprites, false, t.model};
        const code_lines lines = lines_of(s);
        const machine m = twin_machine(t, p, lines);
        const run_limits limits = {0, 45000, -1, false}; // over two frames' ends
        const std::string listing = run_listing_text(s, m, limits);
        EXPECT_EQ(listing, run_listing_text(s, m, limits, run_by::careful)) << t.source;
        EXPECT_EQ(run_bus_text(m, limits), run_bus_text(m, limits, run_by::careful)) << t.source;
        const std::string total = run_total_text(m, limits);
        EXPECT_EQ(total, run_total_text(m, limits, run_by::careful)) << t.source;
        EXPECT_EQ(total, listing.substr(listing.rfind("total:"))) << t.source;
        if (!t.frame)
            continue;
        // Watched line by line: the quiet run, the careful one and the one
        // that lists tell the same lines, and the same totals; the careful
        // one makes every line from its samples, where the others make a
        // line like the last plain one as that was made.
        auto make = [&](vic_watch *w) { return twin_machine(t, p, lines, w); };
        const std::string by_lines = run_lines_text(make, limits);
        EXPECT_EQ(by_lines, run_lines_text(make, limits, run_by::careful)) << t.source;
        EXPECT_EQ(by_lines, run_lines_text(make, limits, run_by::fast, true)) << t.source;
        EXPECT_EQ(run_border_text(make, limits), run_border_text(make, limits, run_by::careful))
            << t.source;
        EXPECT_EQ(total, by_lines.substr(by_lines.rfind("total:"))) << t.source;
    }
}
