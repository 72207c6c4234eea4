#include "code_mode.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include <malloc.h>
#include <unistd.h>

#include "asm/assembler.h"
#include "asm/prg.h"
#include "cpu/cpu.h"
#include "cpu/run.h"
#include "diagnostic.h"
#include "machine/kernal.h"
#include "report/line_table.h"
#include "report/listing.h"
#include "report/picture.h"
#include "report/run_listing.h"
#include "report/show_window.h"

namespace {

const code_outcome fault = {true, false};
const char *const no_instruction = "the code holds no instruction";

code_outcome bad_option(const char *option, const char *typed, const char *why) {
    // Both buffers cut what does not fit: of the reason, 93 bytes remain after the colon and
    // blank. The typed text goes to diagnose apart from them, at its full length.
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
    // Means something only when has_default_entry is true; otherwise it is the 0 it was
    // initialised to, which must not be taken for an entry.
    std::uint16_t default_entry;
};

// A name with an offset, NAME+N or NAME-N: the name, and N with its sign
// (0 where none is typed). False where what follows a name's "+" or "-"
// is no number of the source's forms up to $ffff.
bool split_offset(std::string_view where, std::string_view &name, long &offset) {
    const std::size_t sign = where.find_first_of("+-", 1);
    name = where.substr(0, sign);
    offset = 0;
    if (sign == std::string_view::npos)
        return true;
    const text digits(where.substr(sign + 1));
    if (!read_number(digits.c_str(), 0xffff, offset))
        return false;
    offset = where[sign] == '-' ? -offset : offset;
    return true;
}

// The forms of a name looked for: as typed, and without a "." before it.
std::array<std::string_view, 2> name_forms(std::string_view name) {
    return {name, name.substr(!name.empty() && name[0] == '.')};
}

// Those of --entry's, --until's, --dump's or --show's WHERE, without its
// offset.
std::array<std::string_view, 2> name_forms_of(const char *where) {
    std::string_view name;
    long offset = 0;
    split_offset(where, name, offset);
    return name_forms(name);
}

// The names that --show's FROM..TO may hold.
std::vector<text> show_names(const char *typed) {
    std::vector<text> names;
    if (typed == nullptr)
        return names;
    const std::string_view window = typed;
    const std::size_t dots = window.find("..");
    if (dots == std::string_view::npos)
        return names;
    return {text(window.substr(0, dots)), text(window.substr(dots + 2))};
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
            for (std::string_view form : name_forms_of(where))
                how.names.emplace_back(form);
    for (const dump_request &d : c.start.dumps)
        for (const text *end : {&d.from, &d.to})
            for (std::string_view form : name_forms_of(end->c_str()))
                how.names.emplace_back(form);
    for (const text &end : show_names(c.run.show))
        for (std::string_view form : name_forms_of(end.c_str()))
            how.names.emplace_back(form);
    how.labels = c.run.names;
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
    // Only the bytes are taken over. The names stay empty, so with a program file a named --entry
    // or --until can be found only through --labels.
    code.p.memory = std::move(file.memory);
    code.p.loaded = std::move(file.loaded);
    code.has_default_entry = true;
    code.default_entry = file.start;
    return true;
}

using label_map = std::map<text, std::uint16_t, std::less<>>;

// The label file's names, the first of a name standing.
label_map map_of(const std::vector<label> &labels) {
    label_map names;
    for (const label &l : labels)
        names.emplace(l.name, l.address);
    return names;
}

// --entry's, --until's, --dump's or --show's WHERE: an address, or a name
// of the source or of the label file, with an offset (NAME+N, NAME-N)
// that stays within $0000-$ffff.
bool address_of(const char *option, const char *where, bool is_address, std::uint16_t address,
                const loaded_code &code, const label_map &labels, std::uint16_t &found_at) {
    if (is_address) {
        found_at = address;
        return true;
    }
    std::string_view name;
    long offset = 0;
    if (!split_offset(where, name, offset)) {
        bad_option(option, where, "no number up to $ffff after the name's \"+\" or \"-\"");
        return false;
    }
    for (const auto *names : {&code.p.names, &labels})
        for (std::string_view n : name_forms(name))
            if (const auto found = names->find(n); found != names->end()) {
                const long at = found->second + offset;
                if (at < 0 || at > 0xffff) {
                    bad_option(option, where, "an address outside $0000-$ffff");
                    return false;
                }
                found_at = static_cast<std::uint16_t>(at);
                return true;
            }
    bad_option(option, where, "no address, and no name of the code or its labels");
    return false;
}

// Where the run starts: --entry, or the code's own start.
bool entry_of(const command &c, const loaded_code &code, const label_map &labels,
              std::uint16_t &entry) {
    // Comes before the test for a default entry, so --entry also serves code that has none.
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

// One end of --show: a raster line, a frame's line ("2:50"), or a name.
bool show_point_of(const command &c, const text &typed, show_point &p) {
    const int most = c.run.frame ? frame_lines(c.line.model) - 1 : 1 << 30;
    const std::size_t colon = typed.find(':');
    p = {point_kind::line, 0, 0, 0};
    if (colon != text::npos) {
        p.kind = point_kind::frame_line;
        int frame = 0;
        const text frame_text = typed.substr(0, colon);
        if (!read_decimal(frame_text.c_str(), 0, 1 << 30, frame) ||
            !read_decimal(typed.c_str() + colon + 1, 0, most, p.line))
            return false;
        p.frame = frame;
        return true;
    }
    if (read_decimal(typed.c_str(), 0, most, p.line))
        return true;
    if (!typed.empty() && typed[0] >= '0' && typed[0] <= '9')
        return false; // a line past the frame's
    p.kind = point_kind::address;
    return true;
}

// --show's FROM..TO as a window; a name is looked for in the code and the
// label file.
bool show_window_of(const command &c, const loaded_code &code, const label_map &labels,
                    show_window &w) {
    const std::vector<text> ends = show_names(c.run.show);
    show_point points[2];
    for (std::size_t k = 0; k < 2; ++k) {
        if (ends.size() != 2 || !show_point_of(c, ends[k], points[k])) {
            bad_option("--show", c.run.show,
                       c.run.frame ? "not FROM..TO, each a line of the frame, FRAME:LINE or a name"
                                   : "not FROM..TO, each a line, FRAME:LINE or a name");
            return false;
        }
        if (points[k].kind != point_kind::address)
            continue;
        if (c.run.lines) {
            bad_option("--show", c.run.show, "--lines lists lines: no name, a line or FRAME:LINE");
            return false;
        }
        if (!address_of("--show", ends[k].c_str(), false, 0, code, labels, points[k].address))
            return false;
    }
    w = window_of(points[0], points[1]);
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

// How a run is watched beyond its rows: the code's labels and the window
// for the listing; on the frame, the VIC's watch and the picture's file,
// where --lines or --picture asks for them.
struct watching {
    const listing_names *names;
    show_window *window;
    vic_watch *watch;
    std::FILE *picture;
    const char *picture_path;
    bool picture_made; // the file did not stand before: a fault removes it
};

// A picture's file that a fault leaves unwritten, or written in part, is
// removed where busgraf made it, as no picture is made; a file that stood
// before (a device, say) is left.
void drop_picture(const watching &w) {
    if (w.picture_made)
        std::remove(w.picture_path);
}

// Writes the picture and closes its file; a fault where either fails.
bool put_picture(const watching &w, const frame_picture &p) {
    const bool written = write_picture(w.picture, p);
    const bool closed = std::fclose(w.picture) == 0;
    if (written && closed)
        return true;
    bad_option("--picture", w.picture_path, std::strerror(errno));
    drop_picture(w);
    return false;
}

// Runs the machine that make gives for a start cycle, and prints it; a
// KERNAL image whose reset does not reach BASIC is a fault, told before
// anything is printed.
template <typename make_fn>
code_outcome print_run(const command &c, const run_limits &limits, int start,
                       const memory_ranges &dumps, const watching &w, make_fn make) {
    std::FILE *out = stdout;
    machine m = make(c.code.sweep ? 1 : start);
    if (m.reset_failed) {
        char why[80];
        std::snprintf(why, sizeof why,
                      "the KERNAL image's reset did not reach BASIC in %lld cycles",
                      reset_cycle_limit);
        diagnose(why);
        if (w.picture) {
            std::fclose(w.picture);
            drop_picture(w);
        }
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
    line_rows table(out, w.window);
    frame_picture picture(m.line_cycles, frame_lines(c.line.model));
    if (w.watch) {
        start_watch(m.board.vic, m.at.cycle);
        if (c.run.lines)
            w.watch->watchers.push_back(&table);
        if (w.picture)
            w.watch->watchers.push_back(&picture);
    }
    run_rows rows(out);
    rows.names = w.names;
    rows.window = w.window;
    bus_rows cycles(out, m.on_frame);
    cycles.window = w.window;
    step_visitor *each = &rows;
    if (c.run.bus) {
        put_bus_header(out, m.on_frame);
        each = &cycles;
    } else if (c.run.lines) {
        put_lines_header(out);
        each = nullptr;
    } else if (c.code.total) {
        each = nullptr;
    } else {
        put_run_header(out, c.line, c.run.frame);
    }
    const stop_reason why = run_machine(m, limits, each);
    if (w.watch)
        end_watch(m.board.vic, m.at.cycle);
    finish_rows(table);
    if (!c.run.bus)
        put_run_end(out, totals_of(m), why);
    put_after_run(out, m, dumps);
    if (w.picture && !put_picture(w, picture))
        return fault;
    return {false, std::ferror(out) == 0};
}

code_outcome run(const command &c, int start) {
    loaded_code code = {};
    if (c.run.prg ? !load_prg(c.run.prg, code) : !load_source(c, purpose::run, code))
        return fault;
    if (c.start.fault.typed)
        return bad_value(c.start.fault);
    std::vector<label> file_labels;
    if (c.run.labels) {
        text file;
        if (!read_file(c.run.labels, file))
            return bad_option("--labels", c.run.labels, std::strerror(errno));
        file_labels = read_labels(file);
    }
    const label_map labels = map_of(file_labels);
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
    show_window window = {};
    if (c.run.show && !show_window_of(c, code, labels, window))
        return fault;
    std::vector<label> all_labels = code.p.labels;
    all_labels.insert(all_labels.end(), file_labels.begin(), file_labels.end());
    const listing_names names = names_of(all_labels);
    vic_watch watch = {};
    watching w = {c.run.names ? &names : nullptr,
                  c.run.show ? &window : nullptr,
                  c.run.lines || c.run.picture ? &watch : nullptr,
                  nullptr,
                  c.run.picture,
                  c.run.picture && access(c.run.picture, F_OK) != 0};
    if (c.run.frame) {
        frame_start on_frame = {c.line.model, c.start.vic,   c.start.line,
                                start,        c.start.parts, w.watch};
        rom_set roms;
        if (c.run.kernal && !load_roms(c, roms, on_frame.parts))
            return fault;
        if (c.run.picture && !(w.picture = std::fopen(c.run.picture, "wb")))
            return bad_option("--picture", c.run.picture, std::strerror(errno));
        return print_run(c, limits, start, dumps, w, [&](int from) {
            on_frame.cycle = from;
            return frame_machine_for(code.p.memory, code.p.loaded, r, on_frame);
        });
    }
    const code_lines lines = lines_of(c.line);
    return print_run(c, limits, start, dumps, w, [&](int from) {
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
    // Checked before any code is loaded, and for runs and listings alike, unlike the fault that
    // run tests.
    if (c.start.at_fault.typed)
        return bad_value(c.start.at_fault);
    return c.run.run ? run(c, c.start.cycle) : trace(c, c.start.cycle);
}
