#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "args.h"
#include "asm/assembler.h"
#include "cpu/cpu.h"
#include "cpu/run.h"
#include "cpu/trace.h"
#include "printed.h"
#include "report/run_listing.h"

#ifndef SINGLE_STEP_DIR
#error "SINGLE_STEP_DIR names the folder of the single-step tests"
#endif

namespace {

// Just enough JSON for the single-step tests: numbers, strings, arrays and
// objects.
struct json {
    enum kind { number, string, array, object } kind = number;
    long long value = 0;
    std::string text;
    std::vector<json> items;
    std::map<std::string, json> fields;

    const json &operator[](const std::string &name) const {
        return fields.at(name);
    }
};

struct json_reader {
    const std::string &s;
    std::size_t at = 0;

    void blanks() {
        while (at < s.size() && (s[at] == ' ' || s[at] == '\n' || s[at] == '\r' || s[at] == '\t'))
            ++at;
    }
    json read() {
        blanks();
        json j;
        if (s[at] == '[' || s[at] == '{') {
            const bool is_object = s[at] == '{';
            j.kind = is_object ? json::object : json::array;
            ++at;
            for (blanks(); s[at] != ']' && s[at] != '}'; blanks()) {
                if (is_object) {
                    const std::string name = read().text;
                    blanks();
                    ++at; // ':'
                    j.fields[name] = read();
                } else {
                    j.items.push_back(read());
                }
                blanks();
                if (s[at] == ',')
                    ++at;
            }
            ++at;
        } else if (s[at] == '"') {
            j.kind = json::string;
            const std::size_t end = s.find('"', at + 1);
            j.text = s.substr(at + 1, end - at - 1);
            at = end + 1;
        } else {
            j.value = std::strtoll(s.c_str() + at, nullptr, 10);
            while (at < s.size() && (s[at] == '-' || (s[at] >= '0' && s[at] <= '9')))
                ++at;
        }
        return j;
    }
};

json read_json(const std::string &path) {
    std::string text;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;)
            text.append(block, got);
        std::fclose(f);
    }
    json_reader r{text};
    return r.read();
}

std::string hex(long long v, int digits) {
    char out[8];
    std::snprintf(out, sizeof out, "%0*llx", digits, v);
    return out;
}

// What busgraf prints of one single-step test: the source is the test's
// bytes as .byte at their addresses, the run starts at the test's PC with
// its registers, and stops after one instruction.
struct single_step {
    std::string bus;       // the --bus rows, without the line and cycle
    std::string registers; // the listing's a x y s p
    std::vector<std::uint8_t> memory;
};

single_step run_single_step(const json &t) {
    const json &in = t["initial"];
    std::string source;
    for (const json &cell : in["ram"].items)
        source += "* = $" + hex(cell.items[0].value, 4) + "\n .byte $" +
                  hex(cell.items[1].value, 2) + "\n";
    program p;
    code_error e;
    EXPECT_TRUE(assemble(source, true, text(), purpose::run, p, e)) << e.reason.c_str();
    registers r = {0, 0, 0, 0xff, 0x24, 0};
    const std::string regs =
        "a=" + std::to_string(in["a"].value) + ",x=" + std::to_string(in["x"].value) +
        ",y=" + std::to_string(in["y"].value) + ",s=" + std::to_string(in["s"].value) +
        ",p=" + std::to_string(in["p"].value);
    EXPECT_TRUE(read_registers(regs.c_str(), r.a, r.x, r.y, r.s, r.p));
    long entry = 0;
    EXPECT_TRUE(read_number(("$" + hex(in["pc"].value, 4)).c_str(), 0xffff, entry));
    r.pc = static_cast<std::uint16_t>(entry);
    const code_lines lines = lines_of(settings{});
    const machine m = machine_for(p.memory, p.loaded, r, lines, 1);
    const run_limits one = {1, default_cycle_limit};
    single_step out;
    const std::string bus = printed([&](std::FILE *f) { return print_run_bus(f, m, one, 1); }).text;
    for (std::size_t at = bus.find('\n') + 1; at < bus.size();) { // past the header
        const std::size_t end = bus.find('\n', at);
        const std::string row = bus.substr(at, end - at);
        out.bus += row.substr(row.find(',', row.find(',') + 1) + 1) + ";";
        at = end + 1;
    }
    const std::string listing = printed([&](std::FILE *f) {
                                    return print_run_listing(f, settings{}, m, one, 1, false);
                                }).text;
    const std::size_t row = listing.find('\n') + 1;
    out.registers = listing.substr(row + 52, 14);
    machine after = m;
    run_machine(after, one, 1, [](const machine &, const run_step &) {});
    out.memory = after.memory;
    return out;
}

std::string expected_bus(const json &t) {
    std::string bus;
    for (const json &c : t["cycles"].items)
        bus += hex(c.items[0].value, 4) + "," + hex(c.items[1].value, 2) + "," +
               (c.items[2].text == "read" ? "R" : "W") + ";";
    return bus;
}

std::string expected_registers(const json &f) {
    return hex(f["a"].value, 2) + " " + hex(f["x"].value, 2) + " " + hex(f["y"].value, 2) + " " +
           hex(f["s"].value, 2) + " " + hex(f["p"].value, 2);
}

} // namespace

// Every test of the sample of the public single-step tests of the NMOS 6502
// (every documented opcode and the stable undocumented ones): the bus cycle
// by cycle, the registers after the instruction and the memory it leaves.
TEST(Cpu, PassesTheSingleStepTests) {
    int ran = 0;
    for (int opcode = 0; opcode < 256; ++opcode) {
        const std::string path = std::string(SINGLE_STEP_DIR) + "/" + hex(opcode, 2) + ".json";
        if (std::FILE *f = std::fopen(path.c_str(), "rb"))
            std::fclose(f);
        else
            continue; // left out of the sample
        int failures = 0;
        for (const json &t : read_json(path).items) {
            const single_step got = run_single_step(t);
            ++ran;
            const json &final_state = t["final"];
            bool good =
                got.bus == expected_bus(t) && got.registers == expected_registers(final_state);
            for (const json &cell : final_state["ram"].items)
                good = good && got.memory[static_cast<std::size_t>(cell.items[0].value)] ==
                                   cell.items[1].value;
            if (!good && ++failures <= 2)
                ADD_FAILURE() << t["name"].text << ": bus " << got.bus << " want "
                              << expected_bus(t) << "; registers " << got.registers << " want "
                              << expected_registers(final_state);
        }
    }
    EXPECT_GT(ran, 0) << "no single-step test found in " << SINGLE_STEP_DIR;
}
