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

// A folder of its own under /tmp, gone with it.
struct scratch_folder {
    std::string path;
    scratch_folder() {
        char name[] = "/tmp/busgraf-asm-XXXXXX";
        path = mkdtemp(name) == nullptr ? "" : name;
    }
    ~scratch_folder() {
        if (!path.empty())
            std::system(("rm -rf " + path).c_str());
    }
    scratch_folder(const scratch_folder &) = delete;
    scratch_folder &operator=(const scratch_folder &) = delete;
    // Writes a file of the folder (its name may hold folders that exist).
    std::string write(const std::string &name, const std::string &contents) const {
        const std::string file = path + "/" + name;
        if (std::FILE *f = std::fopen(file.c_str(), "wb")) {
            std::fwrite(contents.data(), 1, contents.size(), f);
            std::fclose(f);
        }
        return file;
    }
};

struct assembled_files {
    bool ran;           // the command succeeded
    std::string out;    // what it wrote to {out}
    std::string labels; // and to {labels}, where the command names it
};

// Runs the command on the folder's {in} ("in.s"), with {in}, {out} and
// {labels} in it put in place, and reads back what it wrote.
inline assembled_files run_in(const scratch_folder &folder, std::string command) {
    const std::string in = folder.path + "/in.s", out = folder.path + "/out",
                      labels = folder.path + "/labels";
    const std::pair<const char *, const std::string *> fields[] = {
        {"{in}",     &in    },
        {"{out}",    &out   },
        {"{labels}", &labels}
    };
    for (const auto &[field, path] : fields)
        for (std::size_t at; (at = command.find(field)) != std::string::npos;)
            command.replace(at, std::string(field).size(), *path);
    const bool ran =
        std::system(("cd " + folder.path + " && " + command + " >/dev/null 2>&1").c_str()) == 0;
    return {ran, file_text(out), file_text(labels)};
}

// Writes the source to {in} of a folder of its own and runs the command.
inline assembled_files run_assembler(const std::string &command, const std::string &source) {
    const scratch_folder folder;
    folder.write("in.s", source);
    return run_in(folder, command);
}
