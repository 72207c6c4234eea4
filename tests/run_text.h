// For the tests: a run's listing, bus and total as the tool prints them,
// each from a copy of the machine, made by the fast run or by its careful
// twin, which looks at BA and the VIC at every access.
#pragma once

#include <string>

#include "cpu/run.h"
#include "printed.h"
#include "report/line_table.h"
#include "report/run_listing.h"

enum class run_by { fast, careful };

inline stop_reason run_as(run_by how, machine &m, const run_limits &limits,
                          step_visitor *each = nullptr) {
    return how == run_by::careful ? run_machine_careful(m, limits, each)
                                  : run_machine(m, limits, each);
}

inline std::string run_listing_text(const settings &s, machine m, const run_limits &limits,
                                    run_by how = run_by::fast) {
    return printed([&](std::FILE *f) {
               put_run_header(f, s, m.on_frame);
               run_rows rows(f);
               const stop_reason why = run_as(how, m, limits, &rows);
               put_run_end(f, totals_of(m), why);
               return std::ferror(f) == 0;
           })
        .text;
}

inline std::string run_bus_text(machine m, const run_limits &limits, run_by how = run_by::fast) {
    return printed([&](std::FILE *f) {
               put_bus_header(f, m.on_frame);
               bus_rows rows(f, m.on_frame);
               run_as(how, m, limits, &rows);
               return std::ferror(f) == 0;
           })
        .text;
}

// The totals of a quiet run, as --total prints them.
inline std::string run_total_text(machine m, const run_limits &limits, run_by how = run_by::fast) {
    return printed([&](std::FILE *f) {
               const stop_reason why = run_as(how, m, limits);
               put_run_end(f, totals_of(m), why);
               return std::ferror(f) == 0;
           })
        .text;
}

// The frame line by line, as --lines prints it, of the machine that make
// gives for a watch; listed, where the steps are handed to a listing too.
template <typename make_fn>
std::string run_lines_text(make_fn make, const run_limits &limits, run_by how = run_by::fast,
                           bool listed = false) {
    vic_watch watch = {};
    watch.careful = how == run_by::careful; // every line made from its samples
    machine m = make(&watch);
    return printed([&](std::FILE *f) {
               put_lines_header(f);
               line_rows table(f, nullptr);
               start_watch(m.board.vic, m.at.cycle);
               watch.watchers.push_back(&table);
               struct ignore final : step_visitor {
                   void operator()(const run_step &) override {}
               } nobody;
               const stop_reason why = run_as(how, m, limits, listed ? &nobody : nullptr);
               end_watch(m.board.vic, m.at.cycle);
               finish_rows(table);
               put_run_end(f, totals_of(m), why);
               return std::ferror(f) == 0;
           })
        .text;
}

// The main border flip-flop of each line the run went through, as the
// picture draws it and --lines does not print it: "frame,line,as it began,
// cleared from,set from".
template <typename make_fn>
std::string run_border_text(make_fn make, const run_limits &limits, run_by how = run_by::fast) {
    vic_watch watch = {};
    watch.careful = how == run_by::careful;
    machine m = make(&watch);
    struct flip_flops final : line_watcher {
        std::string text;
        void line_ended(const line_record &r) override {
            text += std::to_string(r.frame) + ',' + std::to_string(r.line) + ',' +
                    std::to_string(r.made.main_at_start) + ',' +
                    std::to_string(r.made.main_cleared) + ',' + std::to_string(r.made.main_set) +
                    '\n';
        }
    } lines;
    start_watch(m.board.vic, m.at.cycle);
    watch.watchers.push_back(&lines);
    run_as(how, m, limits);
    end_watch(m.board.vic, m.at.cycle);
    return lines.text;
}
