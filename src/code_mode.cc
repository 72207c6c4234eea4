#include "code_mode.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include <malloc.h>

#include "asm/assembler.h"
#include "asm/prg.h"
#include "cpu/cpu.h"
#include "cpu/run.h"
#include "diagnostic.h"
#include "machine/kernal.h"
#include "report/listing.h"
#include "report/run_listing.h"

namespace {

const code_outcome fault = {true, false};
const char *const no_instruction = "the code holds no instruction";

code_outcome bad_option(const char *option, const char *typed, const char *why) {
    char before[32];
    std::snprintf(before, sizeof before, "%s ", option);
    char after[96];
    std::snprintf(after, sizeof after, ": %s", why);
    diagnose(before, typed, after);
    return fault;
}

// A fault of the code, or a warning of its source: where it stands, what
// was typed there, and the reason.
void tell_code(const code_error &e) {
    char number[64]; // room for the widest line and column
    std::snprintf(number, sizeof number, "instruction %zu", e.instruction);
    text before = number;
    if (!e.file.empty())
        before += ", in \"" + e.file + "\"";
    if (e.line > 0) {
        std::snprintf(number, sizeof number, ", line %ld, column %d", e.line, e.column);
        before += number;
    }
    diagnose((before + ": \"").c_str(), e.typed, ("\": " + e.reason).c_str());
}

// What the code is and where a run starts.
struct loaded_code {
    program p;              // the source's, or a program file's bytes
    bool has_default_entry; // where a run starts without --entry
    std::uint16_t default_entry;
};

// The forms of --entry's or --until's name looked for: as typed, and
// without a "." before it.
std::array<std::string_view, 2> name_forms(const char *where) {
    const std::string_view name = where;
    return {name, name.substr(!name.empty() && name[0] == '.')};
}

bool load_source(const command &c, purpose why, loaded_code &code) {
    // A source's statements and names grow in blocks that are freed as they
    // grow: kept in the heap for the next, rather than handed back to the
    // kernel and faulted in afresh, a page at a time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    text source;
    if (!c.code.from_file) {
        source = c.code.source;
    } else if (!read_file(c.code.source, source)) {
        bad_option("--code-file", c.code.source, std::strerror(errno));
        return false;
    }
    source_settings how;
    how.ascii = c.code.ascii;
    for (const auto &[where, is_address] : {
             std::pair{c.run.entry, c.start.entry_is_address},
             {c.run.until, c.start.until_is_address}
    })
        if (where != nullptr && !is_address)
            for (std::string_view form : name_forms(where))
                how.names.emplace_back(form);
    for (const dump_request &d : c.start.dumps)
        for (const text *end : {&d.from, &d.to})
            for (std::string_view form : name_forms(end->c_str()))
                how.names.emplace_back(form);
    for (const char *typed : c.code.defines) {
        how.defines.emplace_back();
        text reason;
        if (!read_define(typed, how.defines.back().first, how.defines.back().second, reason)) {
            bad_option("--define", typed, reason.c_str());
            return false;
        }
    }
    code_error e;
    std::vector<code_error> warnings;
    const bool read =
        assemble(source, c.code.from_file, c.code.from_file ? text(c.code.source) : text(), how,
                 why, code.p, e, warnings);
    for (const code_error &w : warnings)
        tell_code(w);
    if (!read) {
        tell_code(e);
        return false;
    }
    code.has_default_entry = !code.p.instructions.empty();
    if (code.has_default_entry)
        code.default_entry = code.p.instructions.front().address;
    return true;
}

bool load_prg(const char *path, loaded_code &code) {
    text bytes;
    if (!read_file(path, bytes)) {
        bad_option("--prg", path, std::strerror(errno));
        return false;
    }
    prg file;
    const char *reason = nullptr;
    if (!read_prg(bytes, file, reason)) {
        bad_option("--prg", path, reason);
        return false;
    }
    code.p.memory = std::move(file.memory);
    code.p.loaded = std::move(file.loaded);
    code.has_default_entry = true;
    code.default_entry = file.start;
    return true;
}

using label_map = std::map<text, std::uint16_t, std::less<>>;

// --entry's or --until's WHERE: an address, a name of the source, or one of
// the label file.
bool address_of(const char *option, const char *where, bool is_address, std::uint16_t address,
                const loaded_code &code, const label_map &labels, std::uint16_t &found_at) {
    if (is_address) {
        found_at = address;
        return true;
    }
    for (const auto *names : {&code.p.names, &labels})
        for (std::string_view n : name_forms(where))
            if (const auto found = names->find(n); found != names->end()) {
                found_at = found->second;
                return true;
            }
    bad_option(option, where, "no address, and no name of the code or its labels");
    return false;
}

// Where the run starts: --entry, or the code's own start.
bool entry_of(const command &c, const loaded_code &code, const label_map &labels,
              std::uint16_t &entry) {
    if (c.run.entry)
        return address_of("--entry", c.run.entry, c.start.entry_is_address, c.start.entry, code,
                          labels, entry);
    if (!code.has_default_entry) {
        diagnose(no_instruction);
        return false;
    }
    entry = code.default_entry;
    return true;
}

// The ROMs of a run as the KERNAL hands the machine over: the images
// given, each exactly its size, and the stand-in's where none is.
bool load_roms(const command &c, rom_set &roms, board_parts &parts) {
    roms = standin_roms();
    const std::size_t sizes[] = {0x2000, 0x2000, 0x1000};
    std::vector<std::uint8_t> *const images[] = {&roms.basic, &roms.kernal, &roms.chargen};
    for (std::size_t k = 0; k < c.start.roms.size(); ++k) {
        const rom_request &r = c.start.roms[k];
        const int which = static_cast<int>(r.kind);
        text bytes;
        if (!read_file(r.path, bytes)) {
            bad_option("--rom", c.run.roms[k], std::strerror(errno));
            return false;
        }
        if (bytes.size() != sizes[which]) {
            char why[64];
            std::snprintf(why, sizeof why, "%zu bytes, where the image has %zu", bytes.size(),
                          sizes[which]);
            bad_option("--rom", c.run.roms[k], why);
            return false;
        }
        images[which]->assign(bytes.begin(), bytes.end());
        parts.kernal_image = parts.kernal_image || r.kind == rom_kind::kernal;
        parts.basic_image = parts.basic_image || r.kind == rom_kind::basic;
    }
    parts.roms = &roms;
    return true;
}

using memory_ranges = std::vector<std::pair<std::uint16_t, std::uint16_t>>;

// --dump's ranges as addresses.
bool dump_ranges(const command &c, const loaded_code &code, const label_map &labels,
                 memory_ranges &ranges) {
    for (const dump_request &d : c.start.dumps) {
        std::uint16_t ends[2];
        const text *const typed[] = {&d.from, &d.to};
        for (int k = 0; k < 2; ++k) {
            long number = 0;
            const bool is_address = read_number(typed[k]->c_str(), 0xffff, number);
            if (!address_of("--dump", typed[k]->c_str(), is_address,
                            static_cast<std::uint16_t>(number), code, labels, ends[k]))
                return false;
        }
        if (ends[0] > ends[1]) {
            bad_option("--dump", (d.from + "-" + d.to).c_str(), "FROM comes after TO");
            return false;
        }
        ranges.emplace_back(ends[0], ends[1]);
    }
    return true;
}

code_outcome bad_value(const value_fault &f) {
    diagnose(f.before, f.typed, f.after);
    return fault;
}

// What follows a run's last line: the text it printed, and the memory asked for.
void put_after_run(std::FILE *out, const machine &m, const memory_ranges &dumps) {
    put_printed(out, m.board.printed);
    for (const auto &[from, to] : dumps)
        put_dump(out, from, memory_seen(m, from, to));
}

// Runs the machine that make gives for a start cycle, and prints it; a
// KERNAL image whose reset does not reach BASIC is a fault, told before
// anything is printed.
template <typename make_fn>
code_outcome print_run(const command &c, const run_limits &limits, int start,
                       const memory_ranges &dumps, make_fn make) {
    std::FILE *out = stdout;
    machine m = make(c.code.sweep ? 1 : start);
    if (m.reset_failed) {
        char why[80];
        std::snprintf(why, sizeof why,
                      "the KERNAL image's reset did not reach BASIC in %lld cycles",
                      reset_cycle_limit);
        diagnose(why);
        return fault;
    }
    if (c.code.sweep) {
        put_sweep_header(out, c.run.frame);
        for (int from = 1; from <= model_of(c.line.model).cycles; ++from) {
            if (from > 1)
                m = make(from);
            const stop_reason why = run_machine(m, limits);
            put_sweep_row(out, from, m.on_frame, frame_of(m), totals_of(m), why);
        }
        return {false, std::ferror(out) == 0};
    }
    if (c.run.bus) {
        put_bus_header(out, m.on_frame);
        bus_rows rows(out, m.on_frame);
        run_machine(m, limits, static_cast<step_visitor *>(&rows));
        put_after_run(out, m, dumps);
        return {false, std::ferror(out) == 0};
    }
    run_rows rows(out);
    stop_reason why;
    if (c.code.total) {
        why = run_machine(m, limits);
    } else {
        put_run_header(out, c.line, c.run.frame);
        why = run_machine(m, limits, static_cast<step_visitor *>(&rows));
    }
    put_run_end(out, totals_of(m), why);
    put_after_run(out, m, dumps);
    return {false, std::ferror(out) == 0};
}

code_outcome run(const command &c, int start) {
    loaded_code code = {};
    if (c.run.prg ? !load_prg(c.run.prg, code) : !load_source(c, purpose::run, code))
        return fault;
    if (c.start.fault.typed)
        return bad_value(c.start.fault);
    label_map labels;
    if (c.run.labels) {
        text file;
        if (!read_file(c.run.labels, file))
            return bad_option("--labels", c.run.labels, std::strerror(errno));
        labels = read_labels(file);
    }
    registers r = c.start.regs;
    if (!entry_of(c, code, labels, r.pc))
        return fault;
    run_limits limits = c.start.limits;
    std::uint16_t until = 0;
    if (c.run.until) {
        if (!address_of("--until", c.run.until, c.start.until_is_address, c.start.until, code,
                        labels, until))
            return fault;
        limits.until = until;
    }
    memory_ranges dumps;
    if (!dump_ranges(c, code, labels, dumps))
        return fault;
    if (c.run.frame) {
        frame_start on_frame = {c.line.model, c.start.vic, c.start.line, start, c.start.parts};
        rom_set roms;
        if (c.run.kernal && !load_roms(c, roms, on_frame.parts))
            return fault;
        return print_run(c, limits, start, dumps, [&](int from) {
            on_frame.cycle = from;
            return frame_machine_for(code.p.memory, code.p.loaded, r, on_frame);
        });
    }
    const code_lines lines = lines_of(c.line);
    return print_run(c, limits, start, dumps, [&](int from) {
        return machine_for(code.p.memory, code.p.loaded, r, lines, from);
    });
}

code_outcome trace(const command &c, int start) {
    loaded_code code = {};
    if (!load_source(c, purpose::trace, code))
        return fault;
    if (code.p.instructions.empty()) {
        diagnose(no_instruction);
        return fault;
    }
    if (c.code.sweep)
        return {false, print_sweep(stdout, c.line, code.p)};
    return {false, print_listing(stdout, c.line, code.p, start, c.code.total)};
}

} // namespace

code_outcome run_code(const command &c) {
    if (c.start.at_fault.typed)
        return bad_value(c.start.at_fault);
    return c.run.run ? run(c, c.start.cycle) : trace(c, c.start.cycle);
}
