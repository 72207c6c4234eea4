// busgraf: charts, as text, who uses the system bus in each half of each
// cycle of one raster line of the VIC.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "args.h"
#include "report/report.h"
#include "timeline/timeline.h"

[[noreturn]] static void usage();
static int close_stdout(bool written);

int main(int argc, char *argv[]) {
    // Whatever is printed is handed to stdio whole, so stdout needs no buffer
    // of its own: each text goes out in one write(2).
    std::setvbuf(stdout, nullptr, _IONBF, 0);

    settings s = {0, 0};
    if (read_args(argc, argv, s) != args_result::ok)
        usage();

    static line_timeline timeline;
    cycle_tallies tallies;
    clear_timeline(timeline, tallies);
    classify_line(s, timeline, tallies);
    const bool written = print_report(stdout, timeline, tallies, s);
    return close_stdout(written);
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

// A full disk or a closed descriptor shows in the write or in the close.
// Returns the exit status.
static int close_stdout(bool written) {
    if (written && std::fclose(stdout) == 0)
        return 0;
    std::fprintf(stderr, "busgraf: write error: %s\n", std::strerror(errno));
    return 1;
}
