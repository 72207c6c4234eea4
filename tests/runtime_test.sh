#!/usr/bin/env bash
# What a run costs, as far as it does not depend on the machine: the whole
# report, or the usage text, goes out in one write(2), into a file and into a
# pipe; and the binary needs the C library alone.
# usage: runtime_test.sh BUSGRAF
set -u
bin=$1
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# --as-needed, where the linker takes it, keeps the C++ runtime out.
needed=$(readelf -d "$bin" | awk '/NEEDED/ { gsub(/[][]/, "", $5); print $5 }' | sort | tr '\n' ' ')
check_equal "NEEDED entries" "$needed" "libc.so.6 "

if ! command -v strace >/dev/null; then
    echo "strace is not installed: the writes are not counted"
    finish runtime || exit 1
    exit 77
fi
writes() { grep -c '^write(1,' "$1"; }
strace -e trace=write -o "$scratch/file" "$bin" -b -s 0xff >"$scratch/out"
check_equal "writes of a report into a file" "$(writes "$scratch/file")" 1
strace -e trace=write -o "$scratch/pipe" "$bin" -b -s 0xff | cat >/dev/null
check_equal "writes of a report into a pipe" "$(writes "$scratch/pipe")" 1
strace -e trace=write -o "$scratch/usage" "$bin" -x >"$scratch/out"
check_equal "writes of the usage text" "$(writes "$scratch/usage")" 1
for args in "--blocked -b -s 0xff" "--table" "--table --blocked" "--help" "--version"; do
    read -ra a <<<"$args"
    strace -e trace=write -o "$scratch/trace" "$bin" "${a[@]}" | cat >/dev/null
    check_equal "writes of busgraf $args into a pipe" "$(writes "$scratch/trace")" 1
done
finish runtime
