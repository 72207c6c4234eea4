#!/usr/bin/env bash
# Measures runs of busgraf against the floor: a minimal C program that writes
# the same output with one write(2). Prints the ratios, busgraf over the
# floor, and what else a run should hold to. Not a test: the figures depend
# on the machine.
#
# usage: bench/run.sh [RUNS]   (RUNS alternating timed runs of each, 5000)
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5000}
build=${BENCH_BUILD:-build-bench}
# The charts held to 1.25 times the floor's instructions; the first is also
# timed, and held to 1.05 times the floor's median wall time.
charts=("-b -s 0xff" "--blocked -b -s 0xff" "--blocked -s 5"
        "--model ntsc -b -s 0xff" "--model ntsc --blocked -b -s 0xff"
        "--model ntsc-old -b -s 0xff" "--model ntsc-old --blocked -s 0x14")
# The tables, held to 25 times the instructions of the first chart.
tables=("--table" "--table --blocked" "--table --blocked --model ntsc")
# A fixed code of 1,000 instructions, every kind of them, on the busiest
# line: its listing held to 25 times the first chart's instructions, its
# sweep to 50 times.
code_lines=('lda #$01' 'sta $d020' 'inc $d021,x' 'lda ($fb),y cross' 'jsr $1000' 'rts'
            'bne loop taken' 'pha' 'pla' 'irq')

for tool in valgrind strace readelf cc; do
    command -v "$tool" >/dev/null || { echo "bench: $tool is needed" >&2; exit 2; }
done
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target busgraf -j "$(nproc)" >/dev/null
bin=$build/busgraf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cc -O2 -o "$work/alternate" bench/alternate.c

# floor NAME ARGS...: a floor that holds busgraf's own output for ARGS.
floor() {
    local name=$1
    shift
    "$bin" "$@" >"$work/$name.out"
    {
        echo '#include <unistd.h>'
        echo 'static const char report[] = {'
        od -An -v -tu1 "$work/$name.out" | tr -s ' \n' ',' | sed 's/^,//; s/,$//'
        echo '};'
        echo 'int main(void) { return write(1, report, sizeof report) != (ssize_t)sizeof report; }'
    } >"$work/$name.c"
    cc -O2 -o "$work/$name" "$work/$name.c"
    cmp -s "$work/$name.out" <("$work/$name") || { echo "bench: the floor differs" >&2; exit 2; }
}

verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "within" : "OVER") }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# (whatever the status: sim65 ends a run at its cycle limit with one of 1)
instructions() {
    { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null || true; } |
        awk '/Collected/ { print $4 }'
}
# writes ARGS...: the calls that write to descriptor 1, into a file and into a pipe.
writes() {
    local calls=write,writev,pwrite64,pwritev,pwritev2 pattern='^(write|writev|pwrite64|pwritev2?)\(1,'
    strace -e trace=$calls -o "$work/to_file" "$bin" "$@" >"$work/out"
    strace -e trace=$calls -o "$work/to_pipe" "$bin" "$@" | cat >/dev/null
    echo "$(grep -cE "$pattern" "$work/to_file") into a file, $(grep -cE "$pattern" "$work/to_pipe") into a pipe"
}

echo "Release build against the floor (one write(2) of the same bytes); target 1.25"
for line in "${charts[@]}"; do
    read -ra args <<<"$line"
    floor chart "${args[@]}"
    ib=$(instructions "$bin" "${args[@]}")
    if_=$(instructions "$work/chart")
    ir=$(ratio "$ib" "$if_")
    [[ $line == "${charts[0]}" ]] && chart_ib=$ib
    printf '  busgraf %-42s instructions %8d  floor %8d  ratio %s (%s); writes: %s\n' \
        "$line" "$ib" "$if_" "$ir" "$(verdict "$ir" 1.25)" "$(writes "${args[@]}")"
done

echo "Tables against one chart (busgraf ${charts[0]}); target 25"
for line in "${tables[@]}"; do
    read -ra args <<<"$line"
    ib=$(instructions "$bin" "${args[@]}")
    ir=$(ratio "$ib" "$chart_ib")
    printf '  busgraf %-42s instructions %8d  ratio %s (%s); writes: %s\n' \
        "$line" "$ib" "$ir" "$(verdict "$ir" 25)" "$(writes "${args[@]}")"
done

for ((i = 0; i < 100; i++)); do printf ' %s\n' "${code_lines[@]}"; done >"$work/code.s"
echo "A code of 1,000 instructions (busgraf -b -s 0xff --code-file) against one chart"
for mode in "listing 25" "--sweep 50"; do
    read -r what target <<<"$mode"
    args=(-b -s 0xff --code-file "$work/code.s")
    [[ $what == --sweep ]] && args+=(--sweep)
    ib=$(instructions "$bin" "${args[@]}")
    ir=$(ratio "$ib" "$chart_ib")
    printf '  %-50s instructions %8d  ratio %s (target %s: %s)\n' \
        "${what#--}" "$ib" "$ir" "$target" "$(verdict "$ir" "$target")"
done

# A source of 100,000 lines with origins, names, labels, forward references
# and data, against the same instructions written plainly: listed, held to
# 1.5 times; and read alone (--total), where the 18,000 data lines and the
# names that the plain twin lacks weigh more, for comparison. (A Debug
# build is no measure: the calls that a Release build inlines cost a named
# source more.)
awk 'BEGIN {
    print "screen = $0400"; print "zp = $fb"; print "color = $d020"; print "* = $c000"
    for (n = 4; n < 100000; n += 11) {
        if (n % 1000 < 11)
            printf "* = $%04x\n", 4096 + n % 40000
        printf "loop%d: lda #<loop%d\n sta zp\n lda screen+40,x\n inc color\n", n, n
        printf " .byte 1, 2, 3\n bne loop%d\n- dex\n bne -\n jmp next%d\n", n, n
        printf " .word loop%d, $1234\nnext%d rts\n", n, n
    } }' | head -n 100000 >"$work/named.s"
awk '!/^ *\./ && !/=/ {
    if (/lda #/) print " lda #$00"; else if (/sta/) print " sta $fb"
    else if (/screen/) print " lda $0428,x"; else if (/inc/) print " inc $d020"
    else if (/bne/) print " bne x"; else if (/dex/) print " dex"
    else if (/jmp/) print " jmp $1234"; else if (/rts/) print " rts" }' "$work/named.s" >"$work/plain.s"
printf 'A source of 100,000 lines with names and data against it written plainly (%d lines)\n' \
    "$(wc -l <"$work/plain.s")"
in=$(instructions "$bin" --code-file "$work/named.s")
ip=$(instructions "$bin" --code-file "$work/plain.s")
ir=$(ratio "$in" "$ip")
printf '  listed:       named %d, plain %d instructions, ratio %s (target 1.5: %s)\n' \
    "$in" "$ip" "$ir" "$(verdict "$ir" 1.5)"
in=$(instructions "$bin" --total --code-file "$work/named.s")
ip=$(instructions "$bin" --total --code-file "$work/plain.s")
printf '  read alone:   named %d, plain %d instructions, ratio %s (for comparison)\n' \
    "$in" "$ip" "$(ratio "$in" "$ip")"

# A run of about 100 million cycles (loops, indexed reads, jsr/rts,
# read-modify-write) with --total, side by side with sim65 running the same
# bytes for the same cycles: busgraf within 1.0 times its wall time, and at
# most 15 host instructions per emulated cycle. The straight code of 1,000
# instructions: its run listing within 1.5 times its trace listing.
if command -v 64tass >/dev/null && command -v sim65 >/dev/null; then
    cat >"$work/run.s" <<'SOURCE'
        * = $0200
start   ldx #0
loop    lda table,x
        sta buffer,x
        inc counter
        jsr sub
        lda (pointer),y
        iny
        inx
        bne loop
        jmp start
sub     dec counter2
        asl counter2
        rts
counter  = $10
counter2 = $11
pointer  = $12
table    = $10f0
buffer   = $2000
SOURCE
    64tass --m6502 -C -q -b -o "$work/run.bin" "$work/run.s"
    { printf '\x00\x02'; cat "$work/run.bin"; } >"$work/run.prg"
    # sim65's header: "sim65", version 2, the 6502, the stack pointer's
    # zero-page address, and the load and reset addresses.
    { printf 'sim65\x02\x00\xfe\x00\x02\x00\x02'; cat "$work/run.bin"; } >"$work/run.sim"
    cycles=100000000
    wall() { # the best of five, in seconds
        local best=999 t TIMEFORMAT=%R
        for _ in 1 2 3 4 5; do
            t=$( { time "$@" >/dev/null 2>&1 || true; } 2>&1)
            best=$(awk -v a="$t" -v b="$best" 'BEGIN { print (a < b ? a : b) }')
        done
        echo "$best"
    }
    tb=$(wall "$bin" --prg "$work/run.prg" --total --cycles $cycles)
    ts=$(wall sim65 -x $cycles "$work/run.sim")
    tr=$(ratio "$tb" "$ts")
    printf 'A run of %d cycles: busgraf %s s, sim65 %s s, ratio %s (target 1.0: %s)\n' \
        "$cycles" "$tb" "$ts" "$tr" "$(verdict "$tr" 1.0)"
    ib=$(instructions "$bin" --prg "$work/run.prg" --total --cycles $cycles)
    is=$(instructions sim65 -x $cycles "$work/run.sim")
    printf '  host instructions an emulated cycle: busgraf %s, sim65 %s (target 15: %s)\n' \
        "$(ratio "$ib" $cycles)" "$(ratio "$is" $cycles)" "$(verdict "$(ratio "$ib" $cycles)" 15)"
    # The same run on the frame, which touches no register, both CIAs idle:
    # within sim65's wall time, and within 1.1 times the host instructions
    # a cycle of the frame run before the CIAs came (19.1, busgraf 1.8.1);
    # with --kernal, CIA 1's timer interrupting every 16,422 cycles through
    # the stand-in's $ea31, within 1.3 times.
    frame_before_cias=19.1
    tf=$(wall "$bin" --prg "$work/run.prg" --frame --total --cycles $cycles)
    printf 'The same run with --frame: busgraf %s s, sim65 %s s, ratio %s (target 1.0: %s)\n' \
        "$tf" "$ts" "$(ratio "$tf" "$ts")" "$(verdict "$(ratio "$tf" "$ts")" 1.0)"
    if_=$(instructions "$bin" --prg "$work/run.prg" --frame --total --cycles $cycles)
    printf '  host instructions an emulated cycle: %s, %s times 1.8.1'"'"'s %s (target 1.1: %s); %s times the run without --frame\n' \
        "$(ratio "$if_" $cycles)" "$(ratio "$(ratio "$if_" $cycles)" $frame_before_cias)" \
        $frame_before_cias "$(verdict "$(ratio "$(ratio "$if_" $cycles)" $frame_before_cias)" 1.1)" \
        "$(ratio "$if_" "$ib")"
    ik=$(instructions "$bin" --prg "$work/run.prg" --frame --kernal --total --cycles $cycles)
    printf 'The same run with --frame --kernal: host instructions a cycle %s, %s times 1.8.1'"'"'s frame run (target 1.3: %s)\n' \
        "$(ratio "$ik" $cycles)" "$(ratio "$(ratio "$ik" $cycles)" $frame_before_cias)" \
        "$(verdict "$(ratio "$(ratio "$ik" $cycles)" $frame_before_cias)" 1.3)"
    # An FLD loop that writes $d011, $d012 and $d020 in every line, a pass a
    # line whether or not the VIC listens, so that both runs make the same
    # instructions: on the frame, both CIAs idle, within 1.1 times the host
    # instructions a cycle of 1.8.1's frame run of it (31.9), and, for
    # comparison, against the run without the frame (1.485 on 1.8.1's day).
    cat >"$work/fld.s" <<'SOURCE'
        * = $0200
line    lda $d012
        clc
        adc #2
        and #7
        ora #$18
        sta $d011
        sta $d012
        sta $d020
        ldx #6
wait    dex
        bne wait
        nop
        bit $ea
        jmp line
SOURCE
    64tass --m6502 -C -q -b -o "$work/fld.bin" "$work/fld.s"
    { printf '\x00\x02'; cat "$work/fld.bin"; } >"$work/fld.prg"
    il=$(instructions "$bin" --prg "$work/fld.prg" --total --cycles $cycles)
    iv=$(instructions "$bin" --prg "$work/fld.prg" --frame --total --cycles $cycles)
    fld_before_cias=31.9
    printf 'An FLD loop of %d cycles: host instructions a cycle %s on the frame, %s times 1.8.1'"'"'s %s (target 1.1: %s); %s without, ratio %s\n' \
        "$cycles" "$(ratio "$iv" $cycles)" "$(ratio "$(ratio "$iv" $cycles)" $fld_before_cias)" \
        $fld_before_cias "$(verdict "$(ratio "$(ratio "$iv" $cycles)" $fld_before_cias)" 1.1)" \
        "$(ratio "$il" $cycles)" "$(ratio "$iv" "$il")"
    # The bench's run with a raster interrupt in every frame, whose handler
    # takes 40 cycles: within 1.3 times the host instructions of the same
    # run with the interrupt masked in $d01a.
    irq_run() { # irq_run MASK: the program, its interrupt enabled by MASK
        {
            printf '        * = $0200\n        sei\n'
            printf '        lda #<irq\n        sta $fffe\n        lda #>irq\n        sta $ffff\n'
            printf '        lda #%s\n        sta $d01a\n' "$1"
            printf '        lda #$80\n        sta $d012\n        lda #$1b\n        sta $d011\n'
            printf '        cli\n        jmp start\n'
            printf 'irq     pha\n        inc $d020\n        lda #$ff\n        sta $d019\n'
            printf '        nop\n        nop\n        nop\n        nop\n        nop\n        nop\n'
            printf '        bit $ea\n        pla\n        rti\n'
            sed -n '/^start/,$p' "$work/run.s"
        } >"$work/irq.s"
        64tass --m6502 -C -q -b -o "$work/irq.bin" "$work/irq.s"
        { printf '\x00\x02'; cat "$work/irq.bin"; } >"$work/irq$1.prg"
    }
    irq_run 1
    irq_run 0
    ii=$(instructions "$bin" --prg "$work/irq1.prg" --frame --total --cycles $cycles)
    im=$(instructions "$bin" --prg "$work/irq0.prg" --frame --total --cycles $cycles)
    printf 'A raster interrupt in every frame: host instructions a cycle %s, %s masked, ratio %s (target 1.3: %s)\n' \
        "$(ratio "$ii" $cycles)" "$(ratio "$im" $cycles)" "$(ratio "$ii" "$im")" \
        "$(verdict "$(ratio "$ii" "$im")" 1.3)"
    # The frame line by line, and the picture, of the same runs on the frame:
    # --lines within 1.2 times the host instructions of --total; --picture
    # adding at most 5 ms a frame the run goes through (the frame run's
    # wall time, best of five, with and without it).
    watched=10000000
    for name in run fld irq1; do
        it=$(instructions "$bin" --prg "$work/$name.prg" --frame --total --cycles $watched)
        il=$(instructions "$bin" --prg "$work/$name.prg" --frame --lines --cycles $watched)
        printf '  --lines of %-4s (%d cycles): host instructions %d, --total %d, ratio %s (target 1.2: %s)\n' \
            "$name" $watched "$il" "$it" "$(ratio "$il" "$it")" "$(verdict "$(ratio "$il" "$it")" 1.2)"
    done
    frames=$((cycles / 19656))
    tp=$(wall "$bin" --prg "$work/run.prg" --frame --total --picture "$work/frame.png" --cycles $cycles)
    per_frame=$(awk -v a="$tp" -v b="$tf" -v n="$frames" 'BEGIN { printf "%.4f", (a - b) * 1000 / n }')
    printf '  --picture over %d frames: %s s, without %s s, %s ms a frame (target 5: %s)\n' \
        "$frames" "$tp" "$tf" "$per_frame" "$(verdict "$per_frame" 5)"
else
    echo "A run against sim65: skipped, as 64tass or sim65 (cc65) is missing"
fi
# The C64 emulator test suite, each program run in turn as the tests run
# it: within two minutes in all.
suite_start=$(date +%s.%N)
for program in tests/c64-test-suite/*; do
    [[ $program == *.md ]] && continue
    "$bin" --run --frame --kernal --prg "$program" --total >/dev/null
done
suite_time=$(awk -v a="$suite_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
printf 'The C64 test suite, %d programs in turn: %s s (target 120: %s)\n' \
    "$(find tests/c64-test-suite -type f ! -name '*.md' | wc -l)" "$suite_time" \
    "$(verdict "$suite_time" 120)"

# A game's source of about 4,400 lines in ACME's syntax (zones, a macro, loops
# of data, conditions, tables): busgraf reads it, and runs one instruction,
# within the wall time ACME takes to assemble it (medians of runs in turn).
if command -v acme >/dev/null; then
    awk 'BEGIN {
        print "* = $0801"; print " !word end, 2026"; print " !byte $9e"; print " !text \"2064\""
        print " !byte 0"; print "end !word 0"; print "* = $0810"; print " jmp main"
        print "!macro wait .line {"; print "- lda $d012"; print " cmp #.line"; print " bne -"; print "}"
        print "helper rts"
        for (n = 0; n < 240; n++) {
            printf "!zone z%d\nsub%d lda #%d\n sta $d020\n ldx #0\n", n, n, n % 256
            printf ".l lda table%d,x\n sta $0400 + %d,x\n inx\n cpx #8\n bne .l\n", n, n % 800
            printf " +wait %d\n jsr helper\n rts\n", n % 256
            printf "table%d !for i, 0, 7 { !byte (i * %d) & 255 }\n", n, n
            printf "!if %d %% 3 = 0 {\n !word sub%d\n} else {\n !byte %d\n}\n", n, n, n % 256
        }
        print "main jmp main" }' >"$work/game.a"
    read -r tg ta < <("$work/alternate" "$(( runs / 10 + 1 ))" "$bin" --run --steps 1 --total \
        --code-file "$work/game.a" -- "$(command -v acme)" -f cbm -o /dev/null "$work/game.a")
    printf 'A game source of %d lines: busgraf %.0f us, ACME %.0f us, ratio %s (target 1.0: %s)\n' \
        "$(wc -l <"$work/game.a")" "$tg" "$ta" "$(ratio "$tg" "$ta")" "$(verdict "$(ratio "$tg" "$ta")" 1.0)"
else
    echo "A game source against ACME: skipped, as acme is missing"
fi
straight=('lda #$01' 'sta $d020' 'inc $d021,x' 'lda ($fb),y' 'ldx $12' 'pha' 'pla' 'asl' 'sax $1234'
          'nop')
for ((i = 0; i < 100; i++)); do printf '%s\n' "${straight[@]}"; done >"$work/straight.s"
it=$(instructions "$bin" -b -s 0xff --code-file "$work/straight.s")
ir=$(instructions "$bin" -b -s 0xff --run --code-file "$work/straight.s")
printf 'The straight code of 1,000 instructions: trace listing %d, run listing %d, ratio %s (target 1.5: %s)\n' \
    "$it" "$ir" "$(ratio "$ir" "$it")" "$(verdict "$(ratio "$ir" "$it")" 1.5)"

read -ra args <<<"${charts[0]}"
floor chart "${args[@]}"
read -r tb tf < <("$work/alternate" "$runs" "$bin" "${args[@]}" -- "$work/chart")
tr=$(ratio "$tb" "$tf")
printf 'Median wall time of busgraf %s, %d runs: busgraf %.1f us, floor %.1f us, ratio %s (target 1.05: %s)\n' \
    "${charts[0]}" "$runs" "$tb" "$tf" "$tr" "$(verdict "$tr" 1.05)"

needed=$(readelf -d "$bin" | awk '/NEEDED/ { gsub(/[][]/, "", $5); printf "%s ", $5 }')
heap() {
    valgrind --tool=memcheck "$@" 2>&1 >/dev/null | awk '/total heap usage/ { print $5, $9 }'
}
read -r hb_allocs hb_bytes < <(heap "$bin" "${args[@]}")
echo "NEEDED: $needed(target: no C++ runtime library)"
echo "heap: $hb_allocs allocations, ${hb_bytes%,} bytes"
