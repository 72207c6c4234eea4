// For the tests: what a printing function writes, caught in memory.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

struct printout {
    std::string text;
    bool whole; // what print returned: true when the stream took all of it
};

// Runs print(stream) on a stream into memory, of any length.
template <typename print_fn> printout printed(print_fn print) {
    char *out = nullptr;
    std::size_t length = 0;
    std::FILE *f = open_memstream(&out, &length);
    if (f == nullptr)
        return {"", false};
    const bool whole = print(f);
    std::fclose(f);
    printout p = {std::string(out, length), whole};
    std::free(out);
    return p;
}
