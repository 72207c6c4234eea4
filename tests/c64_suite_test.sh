#!/usr/bin/env bash
# The C64 emulator test suite, each program run as the KERNAL hands the
# machine over: it prints its name and " - OK" and ends loading the next of
# the chain, or it prints what it found, waits for a key and meets the cycle
# limit. PART of PARTS takes every PARTS-th program, so that ctest runs the
# parts side by side.
# usage: c64_suite_test.sh BUSGRAF SUITE_DIR PART PARTS
set -u
bin=$1
suite=$2
part=$3
parts=$4
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# The names the programs print, where they are not the file's.
declare -A says=([_start]="BASIC COMMANDS" [sbcb_eb]="SBCB(EB)")
# The programs of the chain left out of the folder, and the file of one
# whose name no file can have.
aside=" mmu mmufetch finish "
declare -A file_of=(["sbcb(eb)"]=sbcb_eb)

k=0
for program in "$suite"/*; do
    name=${program##*/}
    [[ $name == *.md ]] && continue
    k=$((k + 1))
    (((k - 1) % parts == part - 1)) || continue
    run --run --frame --kernal --prg "$program" --total
    want=${says[$name]:-${name^^}}
    next=$(sed -n 's/^stopped: load "\(.*\)"$/\1/p' "$scratch/out")
    next=${next,,}
    next=${file_of[$next]:-$next}
    if [[ $status -ne 0 || -s $scratch/err ]] ||
        ! grep -qxF -e "$want - OK" -e "{\$91}$want - OK" "$scratch/out" ||
        [[ -z $next || ! (-f $suite/$next || $aside == *" $next "*) ]]; then
        fail "$name: $(tr '\n' '|' <"$scratch/out" | tail -c 300)"
    else
        pass
    fi
done
((passed > 0)) || fail "no program of part $part of $parts in $suite"
finish "the C64 test suite, part $part of $parts"
