// The assembler: source text in the common syntax of the C64 cross-
// assemblers read into a program, its bytes at their addresses, its names
// and its instructions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "text.h"

#include "cpu/program.h"

// The first fault of a source: in the piece of that line, where the
// instruction of that number stands or, for a piece that is no instruction,
// would stand next.
struct code_error {
    std::size_t instruction; // from 1
    long line;               // in a file, from 1; 0 in a --code text
    int column;              // where the words shown start in the line, from 1; 0 with no line
    text file;               // the included file it stands in, as found; "" in the source
    text typed;              // the piece's words
    text reason;
};

// What the program is for. The trace runs the instructions as written:
// a name defined nowhere is an operand of unknown value and a branch's
// operand is not looked at. A run needs every byte: every name defined,
// every branch in reach, and no "taken", "cross", IRQ or NMI; it keeps the
// entry of its first instruction alone, where it starts.
enum class purpose { trace, run };

// The source: a --code text is split into pieces at ";" and line breaks; in
// a file each line is a piece and ";" starts a comment. path is the file's
// ("-" for standard input, "" for none): its folder is where its includes and
// .binary paths are found from, and those of a --code text from the working
// folder. False at the first fault, which the error describes.
bool assemble(std::string_view source, bool from_file, const text &path, purpose why, program &p,
              code_error &e);
// How a source is read beyond its text.
struct source_settings {
    bool ascii = false; // 64tass's -a: its "none" and "screen" tables take ASCII text
    // Names defined before the source, as the assemblers' -D gives them.
    std::vector<std::pair<text, std::int64_t>> defines;
    // The global names whose addresses a run keeps (where --entry or
    // --until gives one).
    std::vector<text> names;
    bool labels = false; // every label of the source, in its order, as written (no anonymous one)
};

// --define's NAME=VALUE: a name that is no local one, and a value of
// numbers alone. False with the reason where it is not.
bool read_define(std::string_view typed, text &name, std::int64_t &value, text &reason);

// The same, read as the settings say, with the source's warnings (!warn,
// .warn, .cwarn) in order, where they stand and their text as the reason.
bool assemble(std::string_view source, bool from_file, const text &path, const source_settings &how,
              purpose why, program &p, code_error &e, std::vector<code_error> &warnings);

// The whole of a file ("-": standard input). False when it cannot be read,
// with errno saying why.
bool read_file(const char *path, text &contents);
