// The code mode: the code read, its options checked, and the trace or the
// run printed.
#pragma once

#include "args.h"

// What became of it: a fault, reported on standard error (status 255), or
// output that went to standard output, which written says was taken whole.
struct code_outcome {
    bool fault;
    bool written;
};

// Reads the whole code and checks every option before anything is printed.
code_outcome run_code(const command &c);
