#!/usr/bin/env bash
# What a run costs, as far as it does not depend on the machine: each fixed
# output (a chart, the table, a sweep, the help, the version, the usage
# text) goes out in one write, into a file and into a pipe; and the binary needs no C++
# runtime library. Only on Linux with glibc, where strace and readelf show
# both; elsewhere the test is skipped and says why.
# usage: runtime_test.sh BUSGRAF
set -u
bin=$1
skip() {
    echo "skipped: $*"
    exit 77
}
[[ $(uname -s) == Linux ]] || skip "not Linux"
getconf GNU_LIBC_VERSION >/dev/null 2>&1 || skip "the C library is not glibc"
command -v readelf >/dev/null || skip "readelf is not installed"
command -v strace >/dev/null || skip "strace is not installed"
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# --as-needed, where the linker takes it, keeps the C++ runtime out.
needed=$(readelf -d "$bin" | awk '/NEEDED/ { gsub(/[][]/, "", $5); print $5 }' | tr '\n' ' ')
check "NEEDED ($needed) names no C++ runtime library" \
    eval '! grep -qE "libstdc\+\+|libc\+\+|libgcc_s" <<<"$needed"'

# The calls that write to standard output, whichever of them stdio uses.
writes() { grep -cE '^(write|writev|pwrite64|pwritev2?)\(1,' "$1"; }
traced() { strace -e trace=write,writev,pwrite64,pwritev,pwritev2 -o "$@"; }
traced "$scratch/file" "$bin" -b -s 0xff >"$scratch/out"
check_equal "writes of a report into a file" "$(writes "$scratch/file")" 1
traced "$scratch/usage" "$bin" -x >"$scratch/out"
check_equal "writes of the usage text" "$(writes "$scratch/usage")" 1
for args in "-b -s 0xff" "--blocked -b -s 0xff" "--model ntsc --blocked -b -s -1" "--table" \
    "--table --blocked --model ntsc" "--help" "--version" "-b -s 0xff --sweep --code nop"; do
    read -ra a <<<"$args"
    traced "$scratch/trace" "$bin" "${a[@]}" | cat >/dev/null
    check_equal "writes of busgraf $args into a pipe" "$(writes "$scratch/trace")" 1
done
finish runtime
