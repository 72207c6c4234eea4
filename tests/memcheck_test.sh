#!/usr/bin/env bash
# Runs busgraf under valgrind's memcheck on a handful of command lines: no
# error and no leak of any kind.
# usage: memcheck_test.sh BUSGRAF
set -u
bin=$1
command -v valgrind >/dev/null || { echo "valgrind is not installed"; exit 77; }
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"
# A 32-bit binary on a 64-bit system wants the 32-bit C library's debug
# information (libc6-dbg:i386), without which valgrind cannot start it.
if ! valgrind -q "$bin" --version >/dev/null 2>"$scratch/log"; then
    echo "skipped: valgrind cannot run $bin: $(grep -m1 -i 'fatal\|cannot\|error' "$scratch/log")"
    exit 77
fi
while read -r line; do
    read -ra args <<<"$line"
    if valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=all "$bin" "${args[@]}" >/dev/null 2>"$scratch/log"; then
        pass
    elif [[ $? -eq 255 && ! -s $scratch/log ]]; then
        pass # the usage text, with nothing from valgrind
    else
        fail "busgraf $line"
        cat "$scratch/log"
    fi
done <<'LINES'

-b -s 0xff
-s -1
--sprites 12abc --badline
-s 99999999999999999999999
--blocked -b -s 0xff
--table --blocked
--help
-s
-x
LINES
finish memcheck
