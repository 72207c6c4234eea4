// busgraf: charts, as text, who uses the system bus in each half of each
// cycle of one raster line of the VIC.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "args.h"
#include "asm/assembler.h"
#include "report/listing.h"
#include "report/report.h"
#include "report/table.h"
#include "vic/timeline.h"

[[noreturn]] static void usage();
static bool print_help();
static bool print_version();
static int close_stdout(bool written);
static int run_code(const command &c);

int main(int argc, char *argv[]) {
    // Big enough for the longest chart, the table and the help, so that each
    // reaches standard output in one write(2). Static, as a frame this large
    // would push the rest of the run onto stack pages not yet mapped.
    static char out[16384];
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    const command c = read_args(argc, argv);
    switch (c.mode) {
    case run_mode::usage:
        usage();
    case run_mode::help:
        return close_stdout(print_help());
    case run_mode::version:
        return close_stdout(print_version());
    case run_mode::table:
        return close_stdout(print_table(stdout, c.line));
    case run_mode::code:
        return run_code(c);
    case run_mode::chart:
        break;
    }
    static line_timeline timeline;
    cycle_tallies tallies;
    model_line(c.line, timeline, tallies);
    return close_stdout(print_report(stdout, timeline, tallies, c.line));
}

// The usage text is the only output of a bad command line, and its status
// stays -1 even when the text cannot be written.
static void usage() {
    const bool written = std::fputs("usage: busgraf <args>\n"
                                    "-b --badline                   show timing in a badline\n"
                                    "-s <value> --sprites <value>   enable sprites, value as in "
                                    "$d015\n",
                                    stdout) != EOF;
    close_stdout(written);
    std::exit(-1);
}

static bool print_help() {
    return std::fputs(
               "usage: busgraf [-b] [-s value] [--blocked] [--model name]\n"
               "       busgraf --table [--blocked] [--model name]\n"
               "       busgraf [-b] [-s value] [--model name] --code text | --code-file path\n"
               "               [--at cycle | --sweep]\n"
               "       busgraf --help | --version\n"
               "Charts who uses the bus in each half of each cycle of one raster line of\n"
               "the VIC, with the counts of the second-phase cycles; or runs a list of CPU\n"
               "instructions on that line and shows where their cycles land.\n"
               "\n"
               "  -b, --badline          chart a badline\n"
               "  -s, --sprites VALUE    enable sprites: bit n of VALUE enables sprite n,\n"
               "                         as in the register $d015\n"
               "      --blocked          mark with \"*\" the write cycles in which BA keeps\n"
               "                         the CPU stopped, as on the chip\n"
               "      --model NAME       the chip: 6569 (also 8565, pal: 63 cycles a line),\n"
               "                         6567r8 (8562, ntsc: 65), 6567r56a (ntsc-old: 64)\n"
               "      --table            the counts of all 512 settings as CSV\n"
               "      --code TEXT        run the instructions of the assembler source TEXT,\n"
               "                         split at \";\" and line breaks: \"lda #$01; sta $d020\"\n"
               "      --code-file PATH   run those of an assembler source file, \";\" starting\n"
               "                         a comment (\"-\": standard input)\n"
               "      --at CYCLE         start the code in CYCLE of the line, 1 to N (1)\n"
               "      --sweep            the code's cycles from every start, as CSV\n"
               "      --help             print this help and exit\n"
               "      --version          print the version and exit\n"
               "\n"
               "VALUE is read like strtol with base 0: 255, 0xff or 0377. Reading stops at\n"
               "the first character that is no digit, a text without a number is 0, and a\n"
               "value beyond 32 bits is held at the nearest bound. Only bits 0 to 7 count.\n"
               "\n"
               "The source is read as the C64 cross-assemblers write it: labels, constants,\n"
               "\"* =\", data, expressions and every opcode of the 6510. An instruction may\n"
               "end in the flags \"taken\" (a branch taken) and \"cross\" (a page crossed),\n"
               "as in \"lda $1234,x cross\". The code runs from the charted line on into\n"
               "lines that are no badlines.\n"
               "\n"
               "Exit status: 0 when the output was written, 1 when standard output could\n"
               "not be written, 255 after the usage text, a bad code or an unreadable file.\n"
               "The manual page, busgraf(1), explains the chart, its marks and the code.\n",
               stdout) != EOF;
}

// What the user typed, for a diagnostic: control bytes as \xHH, so that none
// of them acts on the terminal, and no more than 64 bytes of it.
static void put_typed(const char *text, std::size_t length) {
    const std::size_t shown = 64;
    for (std::size_t i = 0; i < length && i < shown; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7f)
            std::fprintf(stderr, "\\x%02x", c);
        else
            std::fputc(c, stderr);
    }
    if (length > shown)
        std::fputs("...", stderr);
}

// A code that cannot run ends with one line on stderr, nothing on stdout
// and the status of a bad command line.
static int bad_code(const char *what, const char *typed, const char *why) {
    std::fprintf(stderr, "busgraf: %s", what);
    put_typed(typed, std::strlen(typed));
    std::fprintf(stderr, ": %s\n", why);
    return 255;
}

static int bad_instruction(const code_error &e) {
    std::fprintf(stderr, "busgraf: instruction %zu", e.instruction);
    if (e.line > 0)
        std::fprintf(stderr, ", line %ld", e.line);
    std::fputs(": \"", stderr);
    put_typed(e.typed.data(), e.typed.size());
    std::fprintf(stderr, "\": %s\n", e.reason.c_str());
    return 255;
}

// The folder a file's .binary paths are found from: the file's own.
static text folder_of(const char *path) {
    const char *slash = std::strrchr(path, '/');
    return slash == nullptr ? text() : text(path, slash == path ? 1 : slash - path);
}

// The code is read whole, and checked, before anything is printed.
static int run_code(const command &c) {
    const int cycles = model_of(c.line.model).cycles;
    int start = 1;
    if (c.code.at && !read_cycle(c.code.at, cycles, start)) {
        char range[40];
        std::snprintf(range, sizeof range, "not a cycle from 1 to %d", cycles);
        return bad_code("--at ", c.code.at, range);
    }
    text source;
    if (!c.code.from_file)
        source = c.code.source;
    else if (!read_file(c.code.source, source))
        return bad_code("--code-file ", c.code.source, std::strerror(errno));
    program p;
    code_error e;
    const bool from_stdin = std::strcmp(c.code.source, "-") == 0;
    if (!assemble(source, c.code.from_file,
                  c.code.from_file && !from_stdin ? folder_of(c.code.source) : text(),
                  purpose::trace, p, e))
        return bad_instruction(e);
    if (p.instructions.empty()) {
        std::fputs("busgraf: the code holds no instruction\n", stderr);
        return 255;
    }
    return close_stdout(c.code.sweep ? print_sweep(stdout, c.line, p)
                                     : print_listing(stdout, c.line, p, start));
}

static bool print_version() {
    return std::fputs("busgraf " BUSGRAF_VERSION "\n", stdout) != EOF;
}

// A full disk or a closed descriptor shows in the write or in the close;
// perror says which, as "busgraf: write error: " and the reason. Returns the
// exit status.
static int close_stdout(bool written) {
    if (written && std::fclose(stdout) == 0)
        return 0;
    std::perror("busgraf: write error");
    return 1;
}
