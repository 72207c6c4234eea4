// Reading busgraf's command line into what one run is asked to do.
#pragma once

#include <cstdint>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/run.h"
#include "text.h"
#include "vic/frame.h"
#include "vic/timeline.h"

enum class run_mode { chart, table, code, help, version, usage };

// The code mode's part of a command line.
struct code_request {
    const char *source; // --code's text, or --code-file's path ("-": standard input)
    bool from_file;
    const char *at; // --at's argument, not yet read as a cycle; null without --at
    bool sweep;
    bool total;                        // only the listing's last line
    bool ascii;                        // --ascii: 64tass's tables of text typed in ASCII
    std::vector<const char *> defines; // --define's NAME=VALUE, in order
};

// A run of the code, with --run or --prg. The values are the arguments as
// typed, not yet read; null where an option is not given.
struct run_request {
    bool run;
    const char *prg; // a C64 program file to run instead of a code
    const char *labels;
    const char *entry;
    const char *registers;
    const char *steps;
    const char *cycles;
    bool bus;
    bool frame;                     // on the frame's raster lines, with the VIC's registers
    const char *line;               // --line: the raster line the run starts in
    const char *vic;                // --vic: registers at the start
    const char *until;              // --until: where the run ends
    bool kernal;                    // --kernal, or a --rom: the machine as the KERNAL hands it over
    std::vector<const char *> roms; // --rom's NAME=FILE items, in order
    const char *cia;                // --cia: "old" or "new"
    std::vector<const char *> dumps; // --dump's FROM-TO ranges, in order
    bool names;                      // --names: the code's labels in the listing
    const char *show;                // --show: FROM..TO, the listing's window
    bool lines;                      // --lines: the frame line by line
    const char *picture;             // --picture: the PNG file to write
};

// Why a command line is a usage error, for the line on standard error:
// before, then what was typed (null: nothing), then after.
struct usage_fault {
    const char *before;
    const char *typed;
    const char *after;
};

// A value of the command line that cannot be read, as its line on standard
// error says it: before, what was typed, after; none typed where every value
// could be read.
struct value_fault {
    const char *typed;
    char before[48];
    char after[96];
};

// A --rom item: the image, and its file's path.
enum class rom_kind : unsigned char { basic, kernal, chargen };
struct rom_request {
    rom_kind kind;
    const char *path;
};

// A --dump range: FROM and TO as typed, each an address or a name.
struct dump_request {
    text from, to;
};

// What a trace or a run starts from and when a run ends, read from their
// options once every argument is read, apart from the chart's: the start
// cycle (--at), the run's registers, limits, and entry and end where they
// are addresses, and on the frame the start line and the VIC's registers.
struct run_settings {
    int cycle;
    registers regs;
    run_limits limits;
    bool entry_is_address;
    std::uint16_t entry;
    bool until_is_address;
    std::uint16_t until;
    int line;
    vic_start vic;     // -s's $d015 and --vic's items over the KERNAL's
    board_parts parts; // the CIAs' model and --kernal (the ROMs are read later)
    std::vector<rom_request> roms;
    std::vector<dump_request> dumps;
    // The first value that cannot be read: --at's, which is looked at before
    // the code is read, and the first of --steps, --cycles, --registers,
    // --line and --vic.
    value_fault at_fault;
    value_fault fault;
};

// What a command line asks for: the line to chart, with table every setting
// at once, or with code the user's code run on the line.
struct command {
    run_mode mode;
    settings line;
    code_request code;
    run_request run;
    run_settings start;
    usage_fault fault; // with run_mode::usage
};

// Reads the options from argv[1] on, left to right. --help and --version end
// the reading where they stand. Anything unknown, an option whose value is
// missing, an unknown model, and, once every argument is read, a broken
// combination (--table with -b or -s, --at, --sweep or --total without a
// code, --sweep with --at, a code with --table or --blocked, and those of a
// run) give usage, with the fault.
command read_args(int argc, const char *const argv[]);

// Decimal digits alone, from least to most. False for anything else.
bool read_decimal(const char *typed, int least, int most, int &value);

// --vic: "ADDRESS=VALUE" items separated by commas, ADDRESS a register from
// $d000 to $d02e but $d013, $d014, $d019, $d01e and $d01f, VALUE up to 255,
// each ADDRESS once, both in the forms of read_number. Sets reg[ADDRESS -
// $d000] for each and its bit in set; the reason it cannot, or null.
const char *read_vic_items(const char *typed, std::uint8_t (&reg)[0x2f], unsigned long long &set);

// The start cycle of --at: digits only, 1 to the line's cycles. False for
// anything else.
bool read_cycle(const char *typed, int cycles, int &cycle);

// A count of --steps or --cycles: decimal digits, 1 to 10^12. False for
// anything else.
bool read_count(const char *typed, long long &count);

// A number of the source's forms ($ff, %101, 255) or 0x hex, up to most.
// False for anything else.
bool read_number(const char *typed, long most, long &value);

// --registers: "a=V,x=V,y=V,s=V,p=V" in any order and any subset, each at
// most once, V a number up to 255. Sets those given; false for anything
// else.
bool read_registers(const char *typed, std::uint8_t &a, std::uint8_t &x, std::uint8_t &y,
                    std::uint8_t &s, std::uint8_t &p);

// A sprite value as strtol with base 0 reads it, held to the signed 32-bit
// range: decimal, "0x" or "$" hexadecimal, "%" binary or leading-zero octal
// after optional white space and sign. A text without a number reads as 0.
std::int32_t convert_value(const char *typed);
