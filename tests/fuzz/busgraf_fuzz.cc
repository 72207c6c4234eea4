// Fuzz target: an input is a command line, its arguments separated by NUL
// bytes. Whatever it holds, the options read as the rules say, and a command
// line that reads gives a whole, well-formed report.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "args.h"
#include "report/report.h"
#include "timeline/timeline.h"

namespace {

[[noreturn]] void finding(const char *what) {
    std::fprintf(stderr, "busgraf_fuzz: %s\n", what);
    std::abort();
}

void require(bool holds, const char *what) {
    if (!holds)
        finding(what);
}

int digit_value(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 99;
}

// The value by the reading rule's own steps, by hand rather than through the
// C library, so that a C library that reads otherwise (a "0b" prefix as
// binary, say) is found too: white space, a sign, the base from the prefix,
// the digits of that base, 0 without digits, then the 32-bit bounds.
std::int32_t expected_value(const char *p) {
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    int base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    } else if (p[0] == '0') {
        base = 8;
    }
    const long long beyond = 1LL << 32; // past either bound, whatever follows
    long long magnitude = 0;
    for (; digit_value(*p) < base; ++p)
        magnitude = std::min(beyond, magnitude * base + digit_value(*p));
    const long long value = negative ? -magnitude : magnitude;
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

// The command line as the option rules read it, worked out apart from the
// tool's own reading.
bool expected_settings(const std::vector<const char *> &argv, settings &want) {
    want = {0, 0};
    for (std::size_t i = 1; i < argv.size(); ++i) {
        const std::string arg = argv[i];
        if (arg == "-b" || arg == "--badline") {
            want.badline = 1;
        } else if ((arg == "-s" || arg == "--sprites") && i + 1 < argv.size()) {
            want.sprites = expected_value(argv[++i]);
        } else {
            return false;
        }
    }
    return true;
}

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

void check_timeline(const line_timeline &t, const cycle_tallies &n) {
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    const row_marks allowed[] = {
        {"",          "xWw"},
        {"rg",        "c"  },
        {"01234567s", "s"  },
        {"i",         ""   }
    };
    for (int slot = 0; slot < slot_count; ++slot) {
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
    require(n.cnt_cpu + n.cnt_write + n.cnt_third + n.cnt_vic == 63, "tallies do not add to 63");
}

std::string row_line(const char *row) {
    return std::string{row[126], row[127], '|'} + std::string(row + 2, 126) + "|";
}

std::string format(const char *fmt, int a, int b = 0) {
    char line[64];
    std::snprintf(line, sizeof line, fmt, a, b);
    return line;
}

std::string expected_settings_line(const settings &s) {
    std::string line = s.badline ? " badline " : "";
    if (s.sprites != 0) {
        char piece[32];
        std::snprintf(piece, sizeof piece, " sprenable=%02x ", static_cast<unsigned>(s.sprites));
        line += piece;
    }
    return line;
}

void check_report(const std::vector<std::string> &lines, const line_timeline &t,
                  const cycle_tallies &n, const settings &s) {
    const std::string settings_line = expected_settings_line(s);
    const std::size_t extra = settings_line.empty() ? 0 : 1;
    require(lines.size() == 25 + extra, "the report has the wrong number of lines");
    const std::size_t fixed[] = {130, 130, 130, 130, 130, 130, 130, 130, 130, 131, 131, 131, 0};
    for (std::size_t i = 0; i < sizeof fixed / sizeof fixed[0]; ++i)
        require(lines[i].size() == fixed[i], "a chart line has the wrong length");
    const char *rows[] = {t.buf_cpu, t.buf_gfx, t.buf_spr, t.buf_idle};
    for (int r = 0; r < 4; ++r)
        require(lines[4 + r] == row_line(rows[r]), "a row line differs from its row");
    if (extra)
        require(lines[13] == settings_line, "the settings line shows another value");
    std::string cpu = format("CPU: %2d", n.cnt_cpu);
    if (n.cnt_write)
        cpu += format(" (+%2d=%2d) ", n.cnt_write, n.cnt_cpu + n.cnt_write);
    std::string vic = format("VIC: %2d", n.cnt_vic);
    if (n.cnt_third)
        vic += format(" (+%2d=%2d)", n.cnt_third, n.cnt_vic + n.cnt_third);
    require(lines[13 + extra] == cpu, "the CPU line is wrong");
    require(lines[14 + extra] == vic, "the VIC line is wrong");
    require(lines[15 + extra] == "     63", "the total line is wrong");
    const std::size_t legend[] = {0, 25, 23, 26, 20, 20, 33, 31, 24};
    for (std::size_t i = 0; i < sizeof legend / sizeof legend[0]; ++i)
        require(lines[16 + extra + i].size() == legend[i], "a legend line has the wrong length");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    const std::string input(reinterpret_cast<const char *>(data), size);
    std::vector<std::string> args;
    for (std::size_t start = 0; size > 0 && start <= size;) {
        const std::size_t end = std::min(input.find('\0', start), size);
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char *> argv = {"busgraf"};
    for (const std::string &a : args)
        argv.push_back(a.c_str());

    settings want;
    const bool valid = expected_settings(argv, want);
    settings s = {0, 0};
    const args_result read = read_args(static_cast<int>(argv.size()), argv.data(), s);
    require(valid == (read == args_result::ok), "a command line read against the rules");
    if (!valid)
        return 0; // the tool prints the usage text and nothing of a report
    require(s.badline == want.badline && s.sprites == want.sprites, "settings read wrongly");

    static line_timeline timeline;
    cycle_tallies tallies;
    clear_timeline(timeline, tallies);
    classify_line(s, timeline, tallies);
    check_timeline(timeline, tallies);

    static char out[8192];
    std::FILE *f = fmemopen(out, sizeof out, "w");
    require(f != nullptr, "no memory stream");
    require(print_report(f, timeline, tallies, s), "the report was not written whole");
    const long length = std::ftell(f);
    std::fclose(f);
    check_report(split_lines(out, static_cast<std::size_t>(length)), timeline, tallies, s);
    return 0;
}
