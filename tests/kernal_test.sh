#!/usr/bin/env bash
# The machine as the KERNAL hands it over (--kernal), through the built
# binary: the state at SYS, the stand-in ROMs' routines and the ends they
# make, the CIAs' timers and interrupts worked by hand, images of ROMs made
# here, and the options' errors.
# usage: kernal_test.sh BUSGRAF GOLDEN_DIR STANDIN_SOURCE
set -u
bin=$1
golden=$2
standin=$3
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

k=(--run --frame --kernal)

# The state at SYS: the registers, the vectors, the pointers and the chips
# as IOINIT and RESTOR leave them, SYS's return on the stack, the screen
# blank and light blue; CIA 1's timer A 100 cycles into the KERNAL's latch.
run "${k[@]}" --code 'lda $dc04; ldx $dc05; ldy $dc0e; rts' --dump '$0000-$00ff' \
    --dump '$01f0-$01ff' --dump '$0280-$029f' --dump '$0300-$033f' --dump '$0400-$040f' \
    --dump '$d800-$d80f' --dump '$dc00-$dc0f' --dump '$dd00-$dd0f' --dump '$d019-$d01a'
check "the state at SYS" cmp -s "$golden/kernal_handover.out" "$scratch/out"

# The I/O area of any frame run: the SID's paddles $ff and voice 3 silent,
# a write-only register the last byte written to the SID, the colour RAM's
# four bits, no cartridge ($ff), a CIA's port as an input reading 1.
run --run --frame --code 'lda #$5a; sta $d400; ldy $d405; lda $d41b; ldx $d419
lda #$f3; sta $d800; lda $d800; ldx $de00; ldy $dc01; rts'
check_equal "the I/O area's reads" \
    "$(awk '$7 ~ /^ld/ && $8 ~ /^[$]d/ { printf "%s %s%s%s, ", $8, $9, $10, $11 }' "$scratch/out")" \
    '$d405 5a005a, $d41b 00005a, $d419 00ff5a, $d800 03ff5a, $de00 03ff5a, $dc01 03ffff, '

# IOINIT run by the code leaves the ports and the control registers as the
# hand-over does.
chips=(--dump '$0000-$0001' --dump '$dc00-$dc03' --dump '$dc0e-$dc0f' --dump '$dd00-$dd03'
       --dump '$dd0e-$dd0f' --dump '$d418-$d418' --total)
run "${k[@]}" --code 'rts' "${chips[@]}"
tail -n +3 "$scratch/out" >"$scratch/handed"
run "${k[@]}" --code 'lda #0; sta $dc0e; sta $dd00; sta $dc02; jsr $fda3; rts' "${chips[@]}"
check "IOINIT as the hand-over" cmp -s "$scratch/handed" <(tail -n +3 "$scratch/out")

# The stand-in ROMs: the bytes busgraf's assembler makes of their source are
# those --kernal maps, and those of 64tass.
roms=(--dump '$a000-$bfff' --dump '$e000-$ffff')
run "${k[@]}" --code 'rts' --total "${roms[@]}"
tail -n +3 "$scratch/out" >"$scratch/mapped"
run --run --frame --code-file "$standin" --steps 1 --total "${roms[@]}"
check "the stand-in's source makes its bytes" cmp -s "$scratch/mapped" <(tail -n +3 "$scratch/out")
if command -v 64tass >/dev/null; then
    64tass -q -b -o "$scratch/standin.bin" "$standin"
    { head -c 8192 "$scratch/standin.bin"; tail -c 8192 "$scratch/standin.bin"; } |
        od -An -v -tx1 | tr -s ' ' | sed 's/^ //' >"$scratch/tass"
    check "64tass makes the stand-in's bytes" cmp -s "$scratch/tass" <(cut -c7- "$scratch/mapped")
else
    echo "skipped: the stand-in against 64tass, which is missing"
fi

# What CHROUT was sent, after the run: $0d a line break, $5c and the bytes
# outside $20-$5d as {$xx}.
run "${k[@]}" --total --code 'ldx #0; l: lda t,x; beq d; jsr $ffd2; inx; bne l; d: rts
t: .byte $48, $49, $0d, $5c, $5d, $41, $2e, $93, $00'
check_equal "the printed text" "$(tail -n +3 "$scratch/out")" $'printed:\nHI\n{$5c}]A.{$93}'
run "${k[@]}" --total --code 'rts'
check_equal "nothing printed, nothing shown" "$(wc -l <"$scratch/out")" 2

# The ends the stand-in makes, and one it does not.
while IFS='|' read -r want code; do
    shows "$want" "${k[@]}" --total --code "$code"
done <<'CASES'
stopped: brk at $c001|nop; brk; nop
stopped: back in basic|jmp $a474
stopped: back in basic|jmp $e37b
stopped: load "GAME"|lda #4; ldx #<n; ldy #>n; jsr $ffbd; jsr $ffd5; n: .text "GAME"
stopped: load "DEMO"|lda #4; sta $b7; lda #<n; sta $bb; lda #>n; sta $bc; jmp $e16f; n: .text "DEMO"
stopped: reset|jmp ($fffc)
stopped: returned at $c005|jsr $ffe4; bne x; rts; x: brk
CASES
# An RTS where the stack pointer meets its start value is no return where
# it takes the code elsewhere than SYS's return address.
shows "stopped: brk at \$c009" "${k[@]}" --total \
    --code 'pla; pla; lda #>t; pha; lda #<t-1; pha; rts; t: brk'

# In a trap the run waits while a CIA can interrupt: CIA 1's timer, with I
# clear, ends it once its interrupt came; with I set, at once; CIA 2's NMI
# whatever I says.
shows "stopped: trapped at \$c001" "${k[@]}" --total --code 'cli; w: jmp w'
run "${k[@]}" --total --code 'cli; w: jmp w'
check "CIA 1 interrupts the trap" grep -q '^total: 164[0-9][0-9] cycles' "$scratch/out"
shows "total: 5 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 6" \
    "${k[@]}" --total --code 'sei; w: jmp w'
nmi_every() { # nmi_every LATCH LOOP: CIA 2's timer A continuous, its NMI
    printf 'lda #<n; sta $0318; lda #>n; sta $0319; lda #<%d; sta $dd04; lda #>%d; sta $dd05
lda #$81; sta $dd0d; lda #$11; sta $dd0e; %s
n: bit $dd0d; rti' "$1" "$1" "$2"
}
run "${k[@]}" --total --code "$(nmi_every 999 'sei; w: jmp w')"
check "CIA 2's NMI ends a trap with I set" grep -qxF 'stopped: trapped at $c01f' "$scratch/out"

# The clock's alarm interrupts a trap where the timer does not: at
# 01:00:00.1, the first tenth, six pulses of the 50 Hz pin (CRA bit 7 clear)
# after the clock started, 100 cycles before the code: 6 * 19,705 - 100 =
# 118,130 cycles in, then the sequence, $ff48, $ea31 and the return. (The
# alarm is written from the tenths up, so that it never meets the time on
# the way, which would set its flag at once.)
run "${k[@]}" --total --code 'lda #$7f; sta $dc0d; lda #$80; sta $dc0f; lda #1; sta $dc08
lda #0; sta $dc09; sta $dc0a; lda #1; sta $dc0b; lda $dc0d; lda #$84; sta $dc0d; cli; w: jmp w'
check "the alarm's interrupt" grep -qE '^total: 118(1[3-9]|2[0-9])[0-9] cycles' "$scratch/out"
check "the alarm's interrupt ends the trap" grep -qxF 'stopped: trapped at $c025' "$scratch/out"

# interrupts KIND LINE_CYCLES LINES ARGS...: the positions of the run's rows
# of the interrupt KIND, as cycles from the first.
interrupts() {
    local kind=$1 cycles=$2 lines=$3
    shift 3
    run "$@"
    awk -v kind="$kind" -v c="$cycles" -v l="$lines" '$7 == kind {
        p = $1 * c + $2; if (p < last) frames++; last = p; p += frames * l * c
        if (!n++) first = p; printf "%d ", p - first }' "$scratch/out"
}
# every WHAT PERIOD POSITIONS: each interrupt within an instruction's cycles
# of its place at PERIOD from the first, ten or more of them.
every() {
    local what=$1 period=$2 drift
    drift=$(awk -v p="$period" '{ for (i = 1; i <= NF; i++) { d = $i - (i - 1) * p
        if (d < -2 || d > 2) bad = 1 } } END { print (NF >= 10 && !bad) ? "none" : "some" }' <<<"$3")
    check_equal "$what: every $period cycles ($3)" "$drift" none
}
# A wait of 3-cycle instructions with DEN clear: no badline takes a cycle.
blank=(--vic '$d011=$0b')
wait='cli; w: bit $ea; jmp w'
every "CIA 1's timer A with the KERNAL's latch on PAL" 16422 \
    "$(interrupts irq 63 312 "${k[@]}" "${blank[@]}" --code "$wait" --cycles 180000)"
every "the same on NTSC" 17046 \
    "$(interrupts irq 65 263 "${k[@]}" --model ntsc "${blank[@]}" --code "$wait" --cycles 190000)"
every "CIA 2's timer A at 999" 1000 \
    "$(interrupts nmi 63 312 "${k[@]}" "${blank[@]}" --code "$(nmi_every 999 "$wait")" \
        --cycles 12000)"

# A raster handler through $0314 starts 36 cycles after the first cycle of
# the interrupt sequence: 7, and 29 of the KERNAL's $ff48.
run "${k[@]}" --line 60 --until h --code 'sei; lda #<h; sta $0314; lda #>h; sta $0315
lda #$7f; sta $dc0d; lda $dc0d; lda #1; sta $d01a; lda #$40; sta $d012; cli; w: jmp w
h: inc $d019; jmp $ea81'
check_equal "the handler's start" \
    "$(awk '$7 == "irq" { c = $2 + 36; print (c > 63 ? $1 + 1 " " c - 63 : $1 " " c) }' "$scratch/out")" \
    "$(sed -n 's/.*starts in line \([0-9]*\), cycle \([0-9]*\)$/\1 \2/p' "$scratch/out")"

# A timer started by a write to CRA shows its first count in the third
# cycle after: read back in the next instructions, 16 has counted 2, then 6.
# A force load with the start takes a cycle of its own.
for cra in 01 11; do
    run "${k[@]}" --code "lda #\$7f; sta \$dc0d; lda #0; sta \$dc0e; lda #16; sta \$dc04
lda #0; sta \$dc05; lda #\$$cra; sta \$dc0e; lda \$dc04; ldx \$dc04; rts"
    got+=$(awk '$6 == "c019" || $6 == "c01c" { printf "%s %s %s%s, ", $7, $8, $9, $10 }' \
        "$scratch/out")
done
check_equal "the timer read back" "$got" \
    'lda $dc04 0e00, ldx $dc04 0e0a, lda $dc04 0f00, ldx $dc04 0f0b, '

# The ICR read in the cycle of an underflow of CIA 2's one-shot timer A at
# LATCH: what the read gives, and whether the NMI came. The old chip pulls
# the line a cycle after the flag, and the read in between takes both; the
# new one pulls it with the flag.
while read -r chip latch icr nmi; do
    run "${k[@]}" --cia "$chip" --code "lda #<n; sta \$0318; lda #>n; sta \$0319; lda #\$81
sta \$dd0d; lda #$latch; sta \$dd04; lda #0; sta \$dd05; lda #\$19; sta \$dd0e; lda \$dd0d
nop; nop; nop; nop; rts; n: rti"
    got=$(awk '$7 == "lda" && $8 == "$dd0d" { icr = $9 } $7 == "nmi" { nmi = "yes" }
        END { print icr, (nmi ? nmi : "no") }' "$scratch/out")
    check_equal "--cia $chip, an underflow at $latch: the ICR and the NMI" "$got" "$icr $nmi"
done <<'CASES'
old 2 00 yes
old 1 01 no
old 0 81 yes
new 2 00 yes
new 1 81 yes
new 0 81 yes
CASES

# An NMI whose edge comes by BRK's fourth cycle takes its vector: the NMI's
# routine at $fe43 runs, B set on the stack (latch 8 is the last to do so);
# a cycle later, the handler's first instruction runs before it.
brk_at() { # brk_at LATCH: the last two rows and, at $fe43, the status and PC pushed
    run "${k[@]}" --until '$fe43' --dump '$01f4-$01f6' --code "lda #\$81; sta \$dd0d
lda #$1; sta \$dd04; lda #0; sta \$dd05; lda #\$19; sta \$dd0e; nop; nop; nop; nop; brk"
    awk '$6 ~ /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]$/ { row[++n] = $6 " " $7 } /^01f4:/ { pushed = $2 " " $3 " " $4 }
        END { print row[n - 1] ", " row[n] ", " pushed }' "$scratch/out"
}
check_equal "an NMI that hijacks BRK" "$(brk_at 8)" "c017 nop, c018 brk, 30 1a c0"
check_equal "an NMI after BRK's fourth cycle" "$(brk_at 9)" "ff48 pha, ff49 nmi, 30 1a c0"

# Images of the ROMs: the KERNAL's reset runs, not listed, until it jumps
# to BASIC's cold start (the stand-in's $e394) or, with BASIC's image,
# until its first call of CHRIN; the code then starts as SYS starts it.
image() { # image FILE BYTES...: 8 KiB of NOPs, BYTES at $e000, $e000 at $fffc
    local file=$1
    shift
    head -c 8192 /dev/zero | tr '\0' '\352' >"$file"
    printf "$(printf '\\x%s' "$@")" | dd of="$file" conv=notrunc status=none
    printf '\x00\xe0' | dd of="$file" bs=1 seek=8188 conv=notrunc status=none
}
image "$scratch/kernal" a9 42 85 02 6c 00 a0 # lda #$42; sta $02; jmp ($a000)
shows "stopped: returned at \$c002" --run --frame --rom kernal="$scratch/kernal" --total \
    --code 'lda $02; rts'
run --run --frame --rom kernal="$scratch/kernal" --code 'lda $02; rts'
check_equal "the reset's work kept" "$(awk '$6 == "c000" { print $9 }' "$scratch/out")" 42
image "$scratch/kernal" a9 43 85 02 20 cf ff 4c 00 a0 # lda #$43; sta $02; jsr $ffcf; ...
head -c 8192 /dev/zero >"$scratch/basic"
run --run --frame --rom kernal="$scratch/kernal" --rom basic="$scratch/basic" \
    --code 'lda $02; rts'
check_equal "with BASIC's image, up to CHRIN" "$(awk '$6 == "c000" { print $9 }' "$scratch/out")" 43
image "$scratch/kernal" 4c 00 e0 # jmp $e000
refuses "the KERNAL image's reset did not reach BASIC in 20000000 cycles" \
    --run --frame --rom kernal="$scratch/kernal" --code rts

# The options' errors.
head -c 100 /dev/zero >"$scratch/small"
refuses "--rom kernal=$scratch/small: 100 bytes, where the image has 8192" \
    --run --frame --rom kernal="$scratch/small" --code rts
refuses "--rom chargen=$scratch/kernal: 8192 bytes, where the image has 4096" \
    --run --frame --rom chargen="$scratch/kernal" --code rts
refuses "--rom kernal=$scratch/none: No such file or directory" \
    --run --frame --rom kernal="$scratch/none" --code rts
refuses "--dump \$c010-\$c000: FROM comes after TO" "${k[@]}" --dump '$c010-$c000' --code rts
refuses "--dump x: not FROM-TO, each an address or a name" "${k[@]}" --dump x --code rts
usage_says '--cia "bogus": no such chip; the chips are old (the 6526) and new (the 6526A)' \
    "${k[@]}" --cia bogus --code rts
usage_says "--kernal, --rom and --cia need --frame" --run --kernal --code rts
usage_says "--dump needs --run or --prg" --code rts --dump '$c000-$c001'
usage_says "--dump shows one run's memory; it takes no --sweep" \
    "${k[@]}" --sweep --code rts --dump '$c000-$c001'
finish "the machine as the KERNAL hands it over"
