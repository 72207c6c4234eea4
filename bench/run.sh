#!/usr/bin/env bash
# Measures one run of busgraf against the floor: a minimal C program that
# writes the same report with one write(2). Prints the two ratios, busgraf
# over the floor, and what else a run should hold to. Not a test: the
# figures depend on the machine.
#
# usage: bench/run.sh [RUNS]   (RUNS alternating timed runs of each, 5000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5000}
build=build-bench
args=(-b -s 0xff)

for tool in valgrind strace readelf cc; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target busgraf -j "$(nproc)" >/dev/null
bin=$build/busgraf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The floor holds busgraf's own report for the same command line.
"$bin" "${args[@]}" >"$work/report"
{
    echo '#include <unistd.h>'
    echo 'static const char report[] = {'
    od -An -v -tu1 "$work/report" | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
    echo '};'
    echo 'int main(void) { return write(1, report, sizeof report) != (ssize_t)sizeof report; }'
} >"$work/floor.c"
cc -O2 -o "$work/floor" "$work/floor.c"
cc -O2 -o "$work/alternate" bench/alternate.c
cmp -s "$work/report" <("$work/floor") || { echo "bench: the floor prints another report" >&2; exit 2; }

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "within" : "OVER") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }

instructions() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
        awk '/Collected/ { print $4 }'
}
ib=$(instructions "$bin" "${args[@]}")
if_=$(instructions "$work/floor")
ir=$(ratio "$ib" "$if_")

read -r tb tf < <("$work/alternate" "$runs" "$bin" "${args[@]}" -- "$work/floor")
tr=$(ratio "$tb" "$tf")

# The write(2) calls on descriptor 1, with stdout a file and then a pipe.
strace -e trace=write -o "$work/to_file" "$bin" "${args[@]}" >"$work/out"
strace -e trace=write -o "$work/to_pipe" "$bin" "${args[@]}" | cat >/dev/null
wf=$(grep -c '^write(1,' "$work/to_file")
wp=$(grep -c '^write(1,' "$work/to_pipe")
needed=$(readelf -d "$bin" | awk '/NEEDED/ { gsub(/[][]/, "", $5); printf "%s ", $5 }')
heap() {
    valgrind --tool=memcheck "$@" 2>&1 >/dev/null | awk '/total heap usage/ { print $5, $9 }'
}
read -r hb_allocs hb_bytes < <(heap "$bin" "${args[@]}")

echo "busgraf ${args[*]}, Release build, against the floor (one write(2) of the same $(wc -c <"$work/report") bytes)"
printf '  instructions (callgrind)   busgraf %8d  floor %8d  ratio %s  (target 1.10: %s)\n' \
    "$ib" "$if_" "$ir" "$(verdict "$ir" 1.10)"
printf '  median wall time (%d runs)  busgraf %6.1f us  floor %6.1f us  ratio %s  (target 1.05: %s)\n' \
    "$runs" "$tb" "$tf" "$tr" "$(verdict "$tr" 1.05)"
echo "  write(2) calls to stdout: $wf into a file, $wp into a pipe (target 1)"
echo "  NEEDED: $needed(target: no libstdc++, libm or libgcc_s)"
echo "  heap: $hb_allocs allocations, ${hb_bytes%,} bytes"
