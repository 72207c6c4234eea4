// For the tests: a real assembler (64tass, ACME) run on a source through
// its command line, in a scratch folder of its own.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

#include <stdlib.h>

inline bool have_tool(const char *tool) {
    return std::system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The bytes of a file; none where it cannot be read.
inline std::string file_text(const std::string &path) {
    std::string t;
    if (std::FILE *f = std::fopen(path.c_str(), "rb")) {
        char block[65536];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, f)) > 0;)
            t.append(block, got);
        std::fclose(f);
    }
    return t;
}

struct assembled_files {
    bool ran;           // the command succeeded
    std::string out;    // what it wrote to {out}
    std::string labels; // and to {labels}, where the command names it
};

// Writes the source to {in}, runs the command with {in}, {out} and {labels}
// in it put in place, and reads back what it wrote.
inline assembled_files run_assembler(std::string command, const std::string &source) {
    char folder[] = "/tmp/busgraf-asm-XXXXXX";
    if (mkdtemp(folder) == nullptr)
        return {false, "", ""};
    const std::string in = std::string(folder) + "/in.s", out = std::string(folder) + "/out",
                      labels = std::string(folder) + "/labels";
    if (std::FILE *f = std::fopen(in.c_str(), "wb")) {
        std::fputs(source.c_str(), f);
        std::fclose(f);
    }
    const std::pair<const char *, const std::string *> fields[] = {
        {"{in}",     &in    },
        {"{out}",    &out   },
        {"{labels}", &labels}
    };
    for (const auto &[field, path] : fields)
        for (std::size_t at; (at = command.find(field)) != std::string::npos;)
            command.replace(at, std::string(field).size(), *path);
    const bool ran = std::system((command + " >/dev/null 2>&1").c_str()) == 0;
    assembled_files files = {ran, file_text(out), file_text(labels)};
    std::system(("rm -rf " + std::string(folder)).c_str());
    return files;
}
