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
# Each line a command line, its words split at blanks; "_" in a word stands
# for a blank within it.
while read -r line; do
    read -ra args <<<"$line"
    args=("${args[@]//_/ }")
    valgrind -q --error-exitcode=99 --leak-check=full --show-leak-kinds=all \
        --errors-for-leak-kinds=all --log-file="$scratch/log" "$bin" "${args[@]}" \
        >/dev/null 2>&1
    status=$?
    # 255: the usage text or a code that cannot run, which are no faults
    if [[ ($status -eq 0 || $status -eq 255) && ! -s $scratch/log ]]; then
        pass
    else
        fail "busgraf $line (status $status)"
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
-b -s 1 --at 10 --code lda_#1;_sta_$d020;_inc_$d021,x
--sweep --code irq
--code inc
--code-file /dev/null
--code-file /nonexistent
LINES
finish memcheck
