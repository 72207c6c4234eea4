// busgraf: charts, as text, who uses the system bus in each half of each
// cycle of one raster line of the VIC.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "args.h"
#include "code_mode.h"
#include "diagnostic.h"
#include "report/report.h"
#include "report/table.h"
#include "vic/timeline.h"

// The attribute matters to the switch in main: the usage case has no break or return after its
// call, and control never comes back because the function ends in std::exit.
[[noreturn]] static void usage(const usage_fault &fault);
static bool print_help();
static bool print_version();
static int close_stdout(bool written);

// Reads the command line into one command, then takes one path by its mode. The usage, help,
// version, table and code modes finish inside the switch; the chart mode leaves it and is worked
// out below. Paths that print hand their success to close_stdout, whose result becomes the exit
// status, except that usage and a faulty code run settle on 255 themselves.
int main(int argc, char *argv[]) {
    // Big enough for the longest chart, the table and the help, so that each
    // reaches standard output in one write(2). Static, as a frame this large
    // would push the rest of the run onto stack pages not yet mapped.
    static char out[16384];
    // This has to come before anything else is done with stdout, as setvbuf demands. The buffer
    // must also outlive main: a code run with a fault returns without closing stdout, so stdio
    // still flushes from out during exit.
    std::setvbuf(stdout, out, _IOFBF, sizeof out);

    const command c = read_args(argc, argv);
    // There is no default: each case returns, ends the process or, for the chart alone, breaks out
    // to the code after the switch.
    switch (c.mode) {
    case run_mode::usage:
        usage(c.fault);
    case run_mode::help:
        // The argument is evaluated first, so the text is in the buffer before the stream is
        // closed. Nothing may print to stdout after close_stdout.
        return close_stdout(print_help());
    case run_mode::version:
        return close_stdout(print_version());
    case run_mode::table:
        // The table needs only the line's settings, so this path leaves before the timeline and
        // the tallies are made.
        return close_stdout(print_table(stdout, c.line));
    // The braces give outcome a scope of its own; without them the jump to the chart case would
    // pass over its initialisation, which C++ does not allow.
    case run_mode::code: {
        const code_outcome outcome = run_code(c);
        // A fault decides the status alone: 255 whatever becomes of the output, with stdout left
        // for the normal exit to flush. Otherwise the status is 0 or 1, as the write and the close
        // turn out.
        return outcome.fault ? 255 : close_stdout(outcome.written);
    }
    case run_mode::chart:
        break;
    }
    // Static storage keeps the timeline off the stack and starts it zeroed. It is set up just
    // once, as main runs through here a single time.
    static line_timeline timeline;
    cycle_tallies tallies;
    // Has to run before print_report, which reads the timeline and the tallies worked out here
    // from the same c.line.
    model_line(c.line, timeline, tallies);
    return close_stdout(print_report(stdout, timeline, tallies, c.line));
}

// A bad command line gives one line on standard error that says what is
// wrong, then the usage text on standard output, and status -1 even when the
// text cannot be written.
static void usage(const usage_fault &fault) {
    // The reason says where the rest is, as the three lines below do not.
    char after[192];
    // snprintf cuts the text to 191 characters and a terminating null. The fixed tail takes 35 of
    // them with its leading space, so a reason of up to 156 characters keeps the whole hint.
    std::snprintf(after, sizeof after, "%s (busgraf --help lists the options)", fault.after);
    // typed may be null, when the fault has no text of the user's to quote; an empty string then
    // stands in for it.
    diagnose(fault.before, fault.typed ? fault.typed : "", after);
    const bool written = std::fputs("usage: busgraf <args>\n"
                                    "-b --badline                   show timing in a badline\n"
                                    "-s <value> --sprites <value>   enable sprites, value as in "
                                    "$d015\n",
                                    stdout) != EOF;
    // The result is dropped on purpose: a failed write is still reported by perror, but the status
    // stays that of a bad command line.
    close_stdout(written);
    // POSIX passes on only the low eight bits of the status, so -1 arrives as 255, the same value
    // main returns for a code run with a fault.
    std::exit(-1);
}

static bool print_help() {
    // fputs, not printf, as the text holds a bare percent sign in %11111111 that a format string
    // would take for a conversion. The adjacent literals join into one string, so a single call
    // and a single result cover the whole help.
    return std::fputs(
               "usage: busgraf [-b] [-s value] [--blocked] [--model name]\n"
               "       busgraf --table [--blocked] [--model name]\n"
               "       busgraf [-b] [-s value] [--model name] --code text | --code-file path\n"
               "               [--ascii] [--define name=value] [--at cycle | --sweep] [--total]\n"
               "       busgraf [-b] [-s value] [--model name] --run --code text | --code-file\n"
               "               path | --prg path [--labels path] [--entry where]\n"
               "               [--registers list] [--steps n] [--cycles n]\n"
               "               [--at cycle | --sweep] [--bus | --total]\n"
               "               [--until where] [--frame [--line n] [--vic list]]\n"
               "               [--names] [--show from..to] [--lines] [--picture file]\n"
               "       busgraf --help | --version\n"
               "Charts who uses the bus in each half of each cycle of one raster line of\n"
               "the VIC, with the counts of the second-phase cycles; or traces a list of CPU\n"
               "instructions on that line, or runs a program there on a 6510, and shows\n"
               "where their cycles land.\n"
               "\n"
               "  -b, --badline          chart a badline\n"
               "  -s, --sprites VALUE    enable sprites: bit n of VALUE enables sprite n,\n"
               "                         as in the register $d015\n"
               "      --blocked          mark with \"*\" the write cycles in which BA keeps\n"
               "                         the CPU stopped, as on the chip\n"
               "      --model NAME       the chip: 6569 (also 8565, pal: 63 cycles a line),\n"
               "                         6567r8 (8562, ntsc: 65), 6567r56a (ntsc-old: 64)\n"
               "      --table            the counts of all 512 settings as CSV\n"
               "      --code TEXT        trace the instructions of the assembler source TEXT,\n"
               "                         split at \";\" and line breaks: \"lda #$01; sta $d020\"\n"
               "      --code-file PATH   those of an assembler source file, \";\" starting a\n"
               "                         comment (\"-\": standard input)\n"
               "      --at CYCLE         start the code in CYCLE of the line, 1 to N (1)\n"
               "      --sweep            the code's cycles from every start, as CSV\n"
               "      --total            only the listing's total (and why a run stopped)\n"
               "      --run              run the code on a 6510 instead of tracing it\n"
               "      --prg PATH         run a C64 program file\n"
               "      --labels PATH      a label file of VICE's form, or of ACME's or 64tass's -l\n"
               "      --entry WHERE      start the run at an address or a name (NAME+N, NAME-N)\n"
               "      --registers LIST   the registers at the start: a=V,x=V,y=V,s=V,p=V\n"
               "      --steps N          stop after N instructions\n"
               "      --cycles N         stop after N cycles (1000000)\n"
               "      --bus              the run's bus cycle by cycle, as CSV\n"
               "      --frame            run on the VIC's frame: raster, registers, badlines\n"
               "                         and sprite DMA from $d011, $d015, the Ys and $d017\n"
               "      --line N           the raster line a frame run starts in (0)\n"
               "      --vic LIST         registers at the start: $d011=$1b,$d001=$64\n"
               "      --until WHERE      end the run before the instruction at WHERE\n"
               "      --kernal           with --frame: the machine as the KERNAL hands it over\n"
               "                         at SYS, a stand-in of busgraf's own in the ROMs\n"
               "      --rom NAME=FILE    a ROM image: kernal, basic (8192 bytes) or chargen\n"
               "                         (4096); implies --kernal\n"
               "      --cia old|new      the CIAs: the 6526 (old) or the 6526A (new)\n"
               "      --dump FROM-TO     memory after the run, 16 bytes a line: $c000-$c0ff\n"
               "      --names            the code's labels in the listing: rows \"NAME:\", \"bne "
               "loop\"\n"
               "      --show FROM..TO    list only the rows from a line, FRAME:LINE or name on\n"
               "                         to another: 50..60, 2:0..2:311, irq..done\n"
               "      --lines            with --frame: the frame line by line, as CSV\n"
               "      --picture FILE     with --frame: a PNG of the frame the run ended in\n"
               "      --ascii            64tass's -a: its text tables take the source as ASCII\n"
               "      --define NAME=V    define NAME as V before the source, as -D does\n"
               "      --help             print this help and exit\n"
               "      --version          print the version and exit\n"
               "\n"
               "VALUE is read like strtol with base 0, $ hexadecimal and % binary too: 255,\n"
               "0xff, $ff, %11111111 or 0377. Reading stops at the first character that is\n"
               "no digit, a text without a number is 0, and a value beyond 32 bits is held\n"
               "at the nearest bound. Only bits 0 to 7 count.\n"
               "\n"
               "The source is read as ACME, 64tass and ca65 write it: labels, constants,\n"
               "\"* =\", data, expressions and every opcode of the 6510, includes, text\n"
               "encodings, conditions, loops, macros, scopes, sections and segments, each\n"
               "in its own spelling (\"!if\" ACME's, \".if\" 64tass's). In the trace an\n"
               "instruction may end in the flags \"taken\" (a branch taken) and \"cross\" (a\n"
               "page crossed), as in \"lda $1234,x cross\"; a run decides both itself. The\n"
               "code runs from the charted line on into lines that are no badlines; with\n"
               "--frame, on the frame's raster lines, -s giving $d015, and the CPU takes\n"
               "the raster interrupt, CIA 1's too and CIA 2's NMI.\n"
               "\n"
               "Exit status: 0 when the output was written, 1 when standard output could\n"
               "not be written, 255 after the usage text, a bad code or an unreadable file.\n"
               "The manual page, busgraf(1), explains the chart, its marks and the code.\n",
               stdout) != EOF;
}

static bool print_version() {
    // BUSGRAF_VERSION must expand to a string literal, since the compiler joins it with its
    // neighbours.
    return std::fputs("busgraf " BUSGRAF_VERSION "\n", stdout) != EOF;
}

// A full disk or a closed descriptor shows in the write or in the close;
// perror says which, as "busgraf: write error: " and the reason. Returns the
// exit status.
static int close_stdout(bool written) {
    // A true written may only mean that the text reached the buffer: a version line on a full disk
    // passes fputs and fails here, when fclose flushes it. When written is false, fclose is
    // skipped, so it cannot overwrite the errno of the failed write.
    if (written && std::fclose(stdout) == 0)
        return 0;
    // perror reads errno, so no other library call may come between the failure and this line.
    std::perror("busgraf: write error");
    return 1;
}
