// Fuzz target: an input is a command line, its arguments separated by NUL
// bytes. Whatever it holds, the options read as the rules say, and a command
// line that reads gives a whole, well-formed report.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "../code_walk.h"
#include "../printed.h"
#include "../run_text.h"
#include "args.h"
#include "asm/assembler.h"
#include "cpu/run.h"
#include "cpu/trace.h"
#include "report/listing.h"
#include "report/report.h"
#include "report/run_listing.h"
#include "report/table.h"
#include "vic/timeline.h"

namespace {

// Ends the process with abort, which the fuzzer takes as a crash and keeps the input for. Because
// it never returns, the code after a failed require can rely on what was required.
[[noreturn]] void finding(const char *what) {
    std::fprintf(stderr, "busgraf_fuzz: %s\n", what);
    std::abort();
}

// Works in each build, where assert would vanish under NDEBUG. The text is read only on failure,
// so a caller may pass a null one along with a condition that holds.
void require(bool holds, const char *what) {
    if (!holds)
        finding(what);
}

// The value by another means than the tool's: the C library's strtoll with
// base 0, where a "0b" prefix is the lone 0 (as before C23), held to the
// signed 32-bit range.
std::int32_t expected_value(const char *text) {
    // p only looks ahead to find the prefix; text stays at the start, so that the blanks and the
    // sign before p can be put back in front of the digits. The blanks skipped are those strtoll
    // skips in the C locale.
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    if (*p == '+' || *p == '-')
        ++p;
    // Answered here because a C23 strtoll would read "0b101" as 5, while an older one stops at the
    // b and gives 0. With this line the expected value is 0 under either library.
    if (p[0] == '0' && (p[1] == 'b' || p[1] == 'B'))
        return 0;
    // Without a hex digit after it, a lone "$" or "$g" goes on to the last strtoll, which converts
    // nothing and gives 0. The cast is needed because isxdigit is undefined for a negative char.
    if (p[0] == '$' && std::isxdigit(static_cast<unsigned char>(p[1]))) { // "$ff"
        // The sign goes before the new prefix: "-$ff" becomes "-0xff", which reads as -255.
        const std::string hex = std::string(text, p) + "0x" + (p + 1);
        const long long value = std::strtoll(hex.c_str(), nullptr, 0);
        // strtoll stops at the ends of long long on overflow, so a value too long even for 64 bits
        // still clamps to the nearer 32-bit end and does not wrap.
        return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    }
    // Reading stops at the first character that is no binary digit: "-%101" becomes "-101" in base
    // 2, which is -5, and "%12" gives 1.
    if (p[0] == '%' && (p[1] == '0' || p[1] == '1')) { // "%101"
        const std::string binary = std::string(text, p) + (p + 1);
        const long long value = std::strtoll(binary.c_str(), nullptr, 2);
        return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    }
    // Base 0 takes "0x" as hex and a leading 0 as octal, so "010" is 8; text without digits gives
    // 0.
    const long long value = std::strtoll(text, nullptr, 0);
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The model names, written out apart from the tool's table.
const model_id *model_named(const std::string &name) {
    // Static, since the function returns their addresses. A pointer lets the caller tell an
    // unknown name, null, from a model.
    static const model_id pal = model_id::vic_6569, old = model_id::vic_6567r56a,
                          ntsc = model_id::vic_6567r8;
    if (name == "6569" || name == "8565" || name == "pal")
        return &pal;
    if (name == "6567r56a" || name == "ntsc-old")
        return &old;
    if (name == "6567r8" || name == "8562" || name == "ntsc")
        return &ntsc;
    return nullptr;
}

// The command line as the option rules read it, worked out apart from the
// tool's own reading.
command expected_command(const std::vector<const char *> &argv) {
    // The answer for each refused command line. It is kept apart from want, so nothing read before
    // the refusal shows in it.
    command usage = {};
    usage.mode = run_mode::usage;
    command want = {};
    want.mode = run_mode::chart;
    // These record that an option was given, which its value cannot always tell: "-s 0" leaves
    // sprites at 0 but still conflicts with --table.
    bool line_given = false, table = false, source = false, at = false, run = false, prg = false;
    bool run_option = false, frame_option = false, source_option = false;
    bool machine = false, dump = false, names = false, show = false, lines = false, picture = false;
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string arg = argv[i];
        // An option's value is the next argument whatever it looks like, so in "-s -b" the "-b" is
        // read as a number, giving 0, and sets no badline. An option that lacks its value matches
        // no branch and ends in the usage answer.
        const bool has_value = i + 1 < argv.size();
        // Help and version answer at once: later arguments are not looked at and the conflict
        // rules below are not applied. An unknown argument before them has already returned usage.
        if (arg == "--help") {
            want.mode = run_mode::help;
            return want;
        }
        if (arg == "--version") {
            want.mode = run_mode::version;
            return want;
        }
        if (arg == "-b" || arg == "--badline") {
            want.line.badline = true;
            line_given = true;
        } else if ((arg == "-s" || arg == "--sprites") && has_value) {
            want.line.sprites = expected_value(argv[++i]);
            line_given = true;
        } else if (arg == "--model" && has_value && model_named(argv[i + 1])) {
            // The name was looked up in the condition, so the pointer is not null here; an unknown
            // name falls through to the usage answer.
            want.line.model = *model_named(argv[++i]);
        } else if (arg == "--blocked") {
            want.line.blocked = true;
        } else if (arg == "--table") {
            // The mode is that of the last option to set one, but --table together with code is
            // refused after the loop, so the order does not decide it.
            want.mode = run_mode::table;
            table = true;
        } else if ((arg == "--code" || arg == "--code-file") && has_value) {
            want.mode = run_mode::code;
            // A repeated option overwrites the one before it: source and from_file are set
            // together, so both describe the last of --code and --code-file.
            want.code.source = argv[++i];
            want.code.from_file = arg == "--code-file";
            source = true;
        } else if (arg == "--at" && has_value) {
            want.code.at = argv[++i];
            at = true;
        } else if (arg == "--sweep") {
            want.code.sweep = true;
        } else if (arg == "--total") {
            want.code.total = true;
        } else if (arg == "--run") {
            run = true;
        } else if (arg == "--prg" && has_value) {
            want.mode = run_mode::code;
            want.run.prg = argv[++i];
            prg = true;
        } else if ((arg == "--labels" || arg == "--entry" || arg == "--registers" ||
                    arg == "--steps" || arg == "--cycles" || arg == "--until") &&
                   has_value) {
            // The value is stepped over so that it is not taken for an option. It is not worked
            // out here; only the presence of the option matters to the rules.
            ++i;
            run_option = true;
        } else if (arg == "--bus") {
            want.run.bus = true;
            run_option = true;
        } else if (arg == "--frame") {
            want.run.frame = true;
        } else if (arg == "--line" && has_value) {
            want.run.line = argv[++i];
            frame_option = true;
        } else if (arg == "--vic" && has_value) {
            want.run.vic = argv[++i];
            frame_option = true;
        } else if (arg == "--kernal") {
            machine = true;
        } else if ((arg == "--rom" || arg == "--dump" || arg == "--show" || arg == "--picture") &&
                   has_value) {
            ++i;
            // Of these four only --rom counts as a machine option. Each flag is or-ed with its old
            // value, since one argument must not clear what an earlier one set.
            machine = machine || arg == "--rom";
            dump = dump || arg == "--dump";
            show = show || arg == "--show";
            picture = picture || arg == "--picture";
        } else if (arg == "--cia" && has_value &&
                   (std::strcmp(argv[i + 1], "old") == 0 || std::strcmp(argv[i + 1], "new") == 0)) {
            ++i;
            machine = true;
        } else if (arg == "--names") {
            names = true;
        } else if (arg == "--lines") {
            lines = true;
        } else if (arg == "--ascii") {
            want.code.ascii = true;
            source_option = true;
        } else if (arg == "--define" && has_value) {
            // Definitions add up in the order given, unlike the options whose last value wins.
            want.code.defines.push_back(argv[++i]);
            source_option = true;
        } else {
            return usage;
        }
    }
    // --prg counts as code and as a run by itself, so "--prg x" needs no --run, while --run
    // without any code is refused.
    const bool code = source || prg, sweep = want.code.sweep, total = want.code.total;
    want.run.run = run || prg;
    if ((table && line_given) || ((at || sweep || total) && !code) || (at && sweep) ||
        (code && (table || want.line.blocked)) || (run && !code) || (prg && source) ||
        (run_option && !want.run.run) || (want.run.bus && (sweep || total)) || (total && sweep) ||
        (want.run.frame && (!want.run.run || want.line.badline)) ||
        (frame_option && !want.run.frame) || (source_option && !source))
        return usage;
    // The machine's and the watched run's options.
    const bool bus = want.run.bus, frame = want.run.frame, runs = want.run.run;
    if ((machine && !frame) || (dump && (!runs || sweep)) || ((names || show) && !runs) ||
        ((lines || picture) && !frame) || (lines && (sweep || total || bus)) ||
        (names && (sweep || total || bus || lines)) || (show && (sweep || total)) ||
        (picture && sweep))
        return usage;
    return want;
}

// Cuts at each line break and leaves the break out, so "a\n\n" gives "a" and an empty line. Text
// after the last break is a finding; empty text passes and gives no lines.
std::vector<std::string> split_lines(const char *text, std::size_t length) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == '\n') {
            lines.emplace_back(text + start, i - start);
            start = i + 1;
        }
    }
    require(start == length, "the report does not end with a line break");
    return lines;
}

// Which marks each row may hold in phase 1 and in phase 2.
struct row_marks {
    const char *phase_1;
    const char *phase_2;
};

// Cycle c takes slots 2c and 2c+1, so an even slot is phase 1 and an odd one phase 2. Each slot
// from first_slot on must be marked in exactly one of the four rows, and the slots before it in
// none.
void check_timeline(const line_timeline &t, const cycle_tallies &n, bool blocked, int cycles) {
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    // In the order of rows, as both are indexed by r. An empty string means the row may hold no
    // mark in that phase; '*' is allowed only in blocked mode.
    const row_marks allowed[] = {
        {"",          blocked ? "xWw*" : "xWw"},
        {"rg",        "c"                     },
        {"01234567s", "s"                     },
        {"i",         ""                      }
    };
    for (int slot = 0; slot < slots_of(cycles); ++slot) {
        int marked = 0;
        for (int r = 0; r < 4; ++r) {
            const char mark = rows[r][slot];
            if (mark == ' ')
                continue;
            ++marked;
            const char *marks = slot % 2 == 0 ? allowed[r].phase_1 : allowed[r].phase_2;
            require(std::strchr(marks, mark) != nullptr, "a mark in a row it does not belong to");
        }
        require(marked == (slot < first_slot ? 0 : 1), "a slot without exactly one mark");
    }
    // Each cycle counts in exactly one of the five tallies, so on a line of 63 cycles they must
    // sum to 63.
    require(n.cnt_cpu + n.cnt_write + n.cnt_third + n.cnt_vic + n.cnt_blocked == cycles,
            "tallies do not add up to the line");
    require(blocked || n.cnt_blocked == 0, "blocked cycles without --blocked");
}

// The printed row starts with the line's last cycle, then a bar, then all cycles from slot 2, then
// a bar. With 63 cycles that is 2 + 1 + 126 + 1 = 130 characters, the width w in check_report.
std::string row_line(const char *row, int cycles) {
    const int slots = 2 * cycles + 2;
    return std::string{row[slots - 2], row[slots - 1], '|'} + std::string(row + 2, slots - 2) + "|";
}

// A format with one number ignores b, as printf skips surplus arguments.
std::string format(const char *fmt, int a, int b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, fmt, a, b);
    return line;
}

// Empty for the default settings, which check_report takes to mean that the report has no such
// line. Each piece has its own blank on both sides, so a badline with sprites $ff gives " badline
// sprenable=ff " with two blanks in the middle.
std::string expected_settings_line(const settings &s) {
    std::string line = s.badline ? " badline " : "";
    if (s.sprites != 0) {
        char piece[32];
        std::snprintf(piece, sizeof piece, " sprenable=%02x ", static_cast<unsigned>(s.sprites));
        line += piece;
    }
    const model_id model = s.model;
    if (model == model_id::vic_6567r8)
        line += " model=6567r8 ";
    if (model == model_id::vic_6567r56a)
        line += " model=6567r56a ";
    return line;
}

// Checks the report by position: 13 chart lines, the settings line if there is one, three lines of
// tallies and nine of legend, which makes 25 without the optional ones. Blocked mode adds one
// legend line. The size is required first because the indexing below relies on it.
void check_report(const std::vector<std::string> &lines, const line_timeline &t,
                  const cycle_tallies &n, const settings &s) {
    const std::string settings_line = expected_settings_line(s);
    const std::size_t extra = settings_line.empty() ? 0 : 1;
    require(lines.size() == 25 + extra + s.blocked, "the report has the wrong number of lines");
    const int cycles = model_of(s.model).cycles;
    // The length row_line gives, so it changes with the model, while the three lines of 131
    // characters do not.
    const std::size_t w = 2 * cycles + 4;
    const std::size_t fixed[] = {w, w, w, w, w, w, w, w, w, 131, 131, 131, 0};
    for (std::size_t i = 0; i < sizeof fixed / sizeof fixed[0]; ++i)
        require(lines[i].size() == fixed[i], "a chart line has the wrong length");
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    for (int r = 0; r < 4; ++r)
        require(lines[4 + r] == row_line(rows[r], cycles), "a row line differs from its row");
    if (extra)
        require(lines[13] == settings_line, "the settings line shows another value");
    // The bracket appears only when there are write cycles, and ends in a blank that the VIC line
    // lacks: 20 cycles and 3 writes give "CPU: 20 (+ 3=23) ".
    std::string cpu = format("CPU: %2d", n.cnt_cpu);
    if (n.cnt_write)
        cpu += format(" (+%2d=%2d) ", n.cnt_write, n.cnt_cpu + n.cnt_write);
    std::string vic = format("VIC: %2d", n.cnt_vic);
    const int lost = n.cnt_third + n.cnt_blocked;
    if (lost)
        vic += format(" (+%2d=%2d)", lost, n.cnt_vic + lost);
    require(lines[13 + extra] == cpu, "the CPU line is wrong");
    require(lines[14 + extra] == vic, "the VIC line is wrong");
    require(lines[15 + extra] == format("     %2d", cycles), "the total line is wrong");
    // Lengths only, so the wording of the legend is not checked. The line for blocked mode goes in
    // after the fourth.
    std::vector<std::size_t> legend = {0, 25, 23, 26, 20, 20, 33, 31, 24};
    if (s.blocked)
        legend.insert(legend.begin() + 4, 25);
    for (std::size_t i = 0; i < legend.size(); ++i)
        require(lines[16 + extra + i].size() == legend[i], "a legend line has the wrong length");
}

// The table: its header, then each setting in order with tallies that add up
// to the line.
void check_table(const std::vector<std::string> &lines, int cycles) {
    // The header and 2 x 256 settings.
    require(lines.size() == 513, "the table has the wrong number of lines");
    require(lines[0] == "badline,sprites,cpu,write,third,vic,blocked", "the table's header");
    for (std::size_t i = 1; i < lines.size(); ++i) {
        int f[7] = {};
        char end = 0;
        // The final %c catches anything after the seventh number: a line with a tail reads as 8
        // and fails, as does one with fewer numbers.
        const int read = std::sscanf(lines[i].c_str(), "%d,%d,%d,%d,%d,%d,%d%c", &f[0], &f[1],
                                     &f[2], &f[3], &f[4], &f[5], &f[6], &end);
        require(read == 7, "a table line is not seven numbers");
        require(f[0] == static_cast<int>(i - 1) / 256 && f[1] == static_cast<int>(i - 1) % 256,
                "a table line for the wrong setting");
        require(f[2] + f[3] + f[4] + f[5] + f[6] == cycles, "a table line does not add up");
    }
}

// What print writes, which must be all of it.
template <typename print_fn> std::string written(print_fn print) {
    const printout p = printed(print);
    require(p.whole, "the output was not written whole");
    return p.text;
}

// Where the code's accesses land, walked again cycle by cycle: a stall only
// on a read while BA is low, a write never where the VIC has phase 2 (in
// line 0 the chart's line, later the same line without its badline), and
// the listing and the sweep giving what the run gives.
void check_run(const command &c, const program &p, int start) {
    static line_timeline first, later;
    cycle_tallies unused;
    settings after = c.line;
    after.badline = false;
    model_line(c.line, first, unused);
    model_line(after, later, unused);
    const code_lines lines = lines_of(c.line);
    const run_totals totals =
        run_program(lines, p, start, [&](const instruction &ins, const instruction_run &run) {
            // Null means the access is in order; otherwise the pointer is itself the message to
            // report.
            const char *problem = walk_problem(lines, first, later, ins, run);
            require(problem == nullptr, problem);
        });
    char want[128];
    std::snprintf(want, sizeof want,
                  "total: %lld cycles, %lld lost to the VIC; the next instruction starts in line "
                  "%lld, cycle %d\n",
                  totals.cycles, totals.lost, totals.next.line, totals.next.cycle);
    const std::string listing =
        written([&](std::FILE *f) { return print_listing(f, c.line, p, start); });
    const std::vector<std::string> rows = split_lines(listing.data(), listing.size());
    // One or zero, added to the expected number of rows. It leaves out blocked, which the option
    // rules refuse together with code.
    const std::size_t settings_line =
        c.line.badline || c.line.sprites != 0 || c.line.model != model_id::vic_6569;
    require(rows.size() == settings_line + 2 + p.instructions.size(),
            "the listing has the wrong lines");
    // split_lines dropped the line break that want ends with, so it is put back.
    require(rows.back() + "\n" == want, "the listing's totals differ from the run");
    // The line breaks on both sides make the search match a whole line: start 5 cannot match
    // inside "15,", nor 2 lost cycles inside "23".
    std::snprintf(want, sizeof want, "\n%d,%lld,%lld\n", start, totals.cycles, totals.lost);
    const std::string sweep = written([&](std::FILE *f) { return print_sweep(f, c.line, p); });
    require(sweep.find(want) != std::string::npos, "the sweep differs from the run");
}

// A run of the code, for at most a few thousand cycles: the listing's rows
// add up to its total, the bus has a row for each of its cycles, and the
// slow twin, which looks at BA and the VIC at every access, gives the same
// listing and the same quiet total.
void check_machine(const settings &s, const machine &m) {
    const run_limits limits = {0, 4000, -1, false};
    const std::string listing = run_listing_text(s, m, limits);
    require(listing == run_listing_text(s, m, limits, run_by::careful),
            "the run differs from its careful twin");
    // The quiet text must equal the listing from its last "total:" to the end, so it covers the
    // line after the total too.
    const std::string quiet = run_total_text(m, limits);
    require(quiet == run_total_text(m, limits, run_by::careful) &&
                quiet == listing.substr(listing.rfind("total:")),
            "the quiet run's total differs from the listed one");
    const std::vector<std::string> rows = split_lines(listing.data(), listing.size());
    long long cycles = 0;
    // Only rows that begin with a blank and are longer than 52 characters count; their cycles are
    // the number at column 17. A change in the listing's columns must be followed here.
    for (const std::string &row : rows)
        if (row.size() > 52 && row[0] == ' ')
            cycles += std::atoll(row.c_str() + 17);
    long long total = -1;
    // The total stands on the last line but one. The size is tested first, as the subtraction
    // would wrap around with fewer than two rows.
    require(rows.size() >= 2 &&
                std::sscanf(rows[rows.size() - 2].c_str(), "total: %lld", &total) == 1,
            "the run has no total line");
    require(cycles == total, "the run's rows do not add up to its total");
    // One line more than the cycles: a run of 4000 must give 4001.
    const std::string bus = run_bus_text(m, limits);
    require(static_cast<long long>(split_lines(bus.data(), bus.size()).size()) == total + 1,
            "the bus has not a row for each cycle of the run");
}

void check_code(const command &c) {
    if (c.code.from_file || c.run.prg)
        return; // the inputs name no files to read
    program p;
    code_error e;
    int start = 1;
    const purpose why = c.run.run ? purpose::run : purpose::trace;
    // Code that does not assemble or a cycle outside the line is a proper outcome for arbitrary
    // input, so it ends the check without a finding. Code without instructions must stop here too,
    // since front() is called on them below.
    if (!assemble(c.code.source, false, text(), why, p, e) || p.instructions.empty() ||
        (c.code.at && !read_cycle(c.code.at, model_of(c.line.model).cycles, start)))
        return;
    // The tool read --at by itself into c.start; both readings must agree, and without --at both
    // must be cycle 1.
    require(start == c.start.cycle && !c.start.at_fault.typed, "--at read wrongly");
    if (!c.run.run) {
        check_run(c, p, start);
        return;
    }
    if (c.start.fault.typed)
        return; // a value of the run that cannot be read
    // A copy, because c is const; the run starts at the first assembled instruction.
    registers r = c.start.regs;
    r.pc = p.instructions.front().address;
    if (c.run.frame) {
        const frame_start f = {c.line.model, c.start.vic,   c.start.line,
                               start,        c.start.parts, nullptr};
        check_machine(c.line, frame_machine_for(p.memory, p.loaded, r, f));
        // Watched line by line, as --lines prints it: the same by the twin.
        auto watched = [&](vic_watch *w) {
            // Each call copies f and builds a new machine around the watch it is given, so the two
            // runs compared below do not share one machine.
            frame_start g = f;
            g.watch = w;
            return frame_machine_for(p.memory, p.loaded, r, g);
        };
        const run_limits limits = {0, 4000, -1, false};
        require(run_lines_text(watched, limits) == run_lines_text(watched, limits, run_by::careful),
                "the lines differ from the careful twin's");
        return;
    }
    const code_lines lines = lines_of(c.line);
    check_machine(c.line, machine_for(p.memory, p.loaded, r, lines, start));
}

} // namespace

// libFuzzer calls this by its unmangled name for each input. The input passes through two
// independent readings, which must agree, and then the tool's own reading drives the checks of the
// output. Returning 0 means no finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> args;
    // A NUL at the end makes a last, empty argument, as start may equal size. Without a further
    // NUL find gives npos, which min cuts to size. The bytes "-s", NUL, "255" give end 2, then
    // start 3 and end 6, so two arguments; an empty input gives none.
    for (std::size_t start = 0; size > 0 && start <= size;) {
        const std::size_t end = std::min(input.find('\0', start), size);
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    // These pointers lead into the strings of args, so args is filled completely first and must
    // not change while either command is in use.
    std::vector<const char *> argv = {"busgraf"};
    for (const std::string &a : args)
        argv.push_back(a.c_str());

    const command want = expected_command(argv);
    const command read = read_args(static_cast<int>(argv.size()), argv.data());
    // Compared before anything else, since for usage, help and version the remaining fields are
    // not filled in to be compared.
    require(want.mode == read.mode, "a command line read against the rules");
    if (read.mode == run_mode::usage || read.mode == run_mode::help ||
        read.mode == run_mode::version)
        return 0; // the usage text, the help or the version: nothing of a report
    const settings &s = read.line;
    require(s.badline == want.line.badline && s.sprites == want.line.sprites &&
                s.blocked == want.line.blocked && s.model == want.line.model,
            "settings read wrongly");
    if (read.mode == run_mode::code) {
        require(read.code.source == want.code.source && read.code.at == want.code.at &&
                    read.code.from_file == want.code.from_file &&
                    read.code.sweep == want.code.sweep && read.code.total == want.code.total &&
                    read.run.run == want.run.run && read.run.prg == want.run.prg &&
                    read.run.bus == want.run.bus && read.run.frame == want.run.frame &&
                    read.run.line == want.run.line && read.run.vic == want.run.vic &&
                    read.code.ascii == want.code.ascii && read.code.defines == want.code.defines,
                "the code's options read wrongly");
        check_code(read);
        return 0;
    }

    static line_timeline timeline;
    cycle_tallies tallies;
    if (read.mode == run_mode::table) {
        const std::string table = written([&](std::FILE *f) { return print_table(f, s); });
        check_table(split_lines(table.data(), table.size()), model_of(s.model).cycles);
        return 0;
    }

    // The other mode's line, for what must hold between the two.
    settings other = s;
    // Both modes are modelled into the same timeline, so the other mode comes first and its
    // tallies are copied out. The call for s must be the last one: the checks and the report below
    // read the timeline it leaves.
    other.blocked = !s.blocked;
    model_line(other, timeline, tallies);
    const cycle_tallies other_tallies = tallies;

    model_line(s, timeline, tallies);
    check_timeline(timeline, tallies, s.blocked, model_of(s.model).cycles);
    require(tallies.cnt_cpu == other_tallies.cnt_cpu && tallies.cnt_vic == other_tallies.cnt_vic,
            "--blocked changed the CPU's or the VIC's own cycles");
    const cycle_tallies &plain = s.blocked ? other_tallies : tallies;
    const cycle_tallies &chip = s.blocked ? tallies : other_tallies;
    // With the CPU's and the VIC's counts equal and the same line length, blocked cycles can only
    // come out of these two: if 3 write cycles become 1, then 2 are blocked.
    require(chip.cnt_write <= plain.cnt_write && chip.cnt_third <= plain.cnt_third,
            "--blocked added write cycles");

    const std::string report =
        written([&](std::FILE *f) { return print_report(f, timeline, tallies, s); });
    check_report(split_lines(report.data(), report.size()), timeline, tallies, s);
    return 0;
}
