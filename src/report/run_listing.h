// What a run prints: the listing of its instructions with the registers,
// its bus cycle by cycle, its totals alone, or its totals from every start.
// The code mode runs the machine; these print what it hands them.
#pragma once

#include <cstdio>
#include <vector>

#include "cpu/cpu.h"
#include "cpu/program.h"
#include "cpu/run.h"
#include "report/show_window.h"
#include "vic/timeline.h"

// The listing's first lines: the settings line as the chart prints it (on
// the frame, " frame " and the model), and the header.
void put_run_header(std::FILE *stream, const settings &s, bool on_frame);

// The code's labels for the listing, by address, those at one address in
// the order given.
struct listing_names {
    std::vector<label> by_address;
};
listing_names names_of(const std::vector<label> &labels);

// A row for each instruction run: its line, first and last cycle, cycles,
// those lost, its address, its disassembly, the registers after it and its
// bus text; before the first row of each frame after the start's, a row
// "frame N". With names: before an instruction's row a row "NAME:" for
// each of its labels, and a branch's, jump's or JSR's operand by its
// name where it has one. With a window, only the rows in it.
struct run_rows final : step_visitor {
    std::FILE *stream;
    const listing_names *names = nullptr;
    show_window *window = nullptr;
    long long frame = 0; // of the row listed last
    explicit run_rows(std::FILE *to) : stream(to) {}
    void operator()(const run_step &st) override;
};

// CSV: "line,cycle,address,value,access" as the header, on the frame with
// "frame," first, then a row for every cycle of each instruction.
void put_bus_header(std::FILE *stream, bool on_frame);
struct bus_rows final : step_visitor {
    std::FILE *stream;
    bool on_frame;
    show_window *window = nullptr; // only the instructions in it, where given
    bus_rows(std::FILE *to, bool frame) : stream(to), on_frame(frame) {}
    void operator()(const run_step &st) override;
};

// The total line and "stopped: " with the reason.
void put_run_end(std::FILE *stream, const run_totals &t, const stop_reason &why);

// What the program sent to CHROUT, where it sent anything: a line
// "printed:", then the text as ASCII shows it ($0d a line break, $20-$5b
// and $5d themselves, every other byte as {$xx}), ended by a line break.
void put_printed(std::FILE *stream, const std::vector<std::uint8_t> &printed);

// Bytes of memory from from on, 16 a line: "c000: a9 01 ...".
void put_dump(std::FILE *stream, std::uint16_t from, const std::vector<std::uint8_t> &bytes);

// CSV: "start,cycles,lost" as the header, on the frame with
// ",frame,line,cycle,stop"; then a row for the run from each start cycle,
// on the frame with the frame of its end (frame_of).
void put_sweep_header(std::FILE *stream, bool on_frame);
void put_sweep_row(std::FILE *stream, int start, bool on_frame, long long frame,
                   const run_totals &t, const stop_reason &why);
