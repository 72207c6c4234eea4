// The code mode's program: the user's instructions, read from assembler
// text, each with the bus accesses it makes.
#pragma once

#include <cstddef>

#include "code/instruction_set.h"

struct instruction {
    std::size_t text_at;             // where its words, joined by single spaces, stand in the text
    std::size_t text_length;         // in bytes
    long line;                       // its line in a file, from 1; 0 in a --code text
    char accesses[max_accesses + 1]; // "R" and "W" in order, ended by a zero
};

// Owns its storage: free_program gives it back.
struct program {
    char *text = nullptr; // the code, each instruction's words rewritten in place
    std::size_t length = 0;
    instruction *instructions = nullptr;
    std::size_t count = 0;
    std::size_t capacity = 0;
};

// The first bad instruction of a code, or what else keeps it from running.
struct code_error {
    std::size_t instruction; // its number, from 1
    long line;               // its line in a file; 0 in a --code text
    const char *text;        // its words
    std::size_t length;
    char reason[128];
};

// The code as the program's text: a copy of a --code argument, or a whole
// file ("-": standard input). False when the file cannot be read, or the
// memory for it cannot be had, with errno saying why.
bool take_code_text(program &p, const char *text);
bool load_code_file(program &p, const char *path);

// Reads the instructions of the program's text: a --code text is split into
// pieces at every ";" and line break; in a file each line is a piece, and a
// ";" starts a comment. False at the first bad instruction, which the error
// describes.
bool read_instructions(program &p, bool from_file, code_error &error);

void free_program(program &p);
