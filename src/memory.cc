// What the tool does when memory cannot be had or a size outgrows what the
// standard library can hold: it says so and ends, as for any fault of its
// input, instead of throwing, which a tool built without exceptions cannot
// catch. These also keep the library's exception machinery, and its start-
// up cost for every chart, out of the binary.
#include <cstdio>
#include <cstdlib>
#include <new>

[[noreturn]] static void out_of_memory() {
    std::fputs("busgraf: the memory for the code cannot be had\n", stderr);
    std::exit(255);
}

// Out of line, all of them: a memory checker puts its own in their place by
// name, which works only where every call goes through the name (GCC's
// noipa also keeps it from calling a specialised copy).
#if defined(__clang__)
#define OUT_OF_LINE [[gnu::noinline]]
#else
#define OUT_OF_LINE [[gnu::noipa]]
#endif
OUT_OF_LINE void *operator new(std::size_t size) {
    void *p = std::malloc(size == 0 ? 1 : size);
    if (p == nullptr)
        out_of_memory();
    return p;
}

OUT_OF_LINE void *operator new[](std::size_t size) {
    return operator new(size);
}

OUT_OF_LINE void operator delete(void *p) noexcept {
    std::free(p);
}

OUT_OF_LINE void operator delete[](void *p) noexcept {
    std::free(p);
}

OUT_OF_LINE void operator delete(void *p, std::size_t) noexcept {
    std::free(p);
}

OUT_OF_LINE void operator delete[](void *p, std::size_t) noexcept {
    std::free(p);
}

// The hooks through which the library's containers and strings report a
// size past their bounds. Should the tool come to call one more of them, the
// library's own definitions come along and the link fails on the ones here.
// NOLINTBEGIN(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp, cert-dcl58-cpp,
// cert-dcl50-cpp, readability-identifier-naming): the library's own names and
// signatures, which these take the place of.
namespace std {
void __throw_logic_error(const char *) {
    out_of_memory();
}
void __throw_bad_alloc() {
    out_of_memory();
}
void __throw_bad_array_new_length() {
    out_of_memory();
}
void __throw_length_error(const char *) {
    out_of_memory();
}
void __throw_out_of_range_fmt(const char *, ...) {
    out_of_memory();
}
} // namespace std
// NOLINTEND(bugprone-reserved-identifier, cert-dcl37-c, cert-dcl51-cpp, cert-dcl58-cpp,
// cert-dcl50-cpp, readability-identifier-naming)
