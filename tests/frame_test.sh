#!/usr/bin/env bash
# Runs on the frame through the built binary: the worked example, routines
# worked by hand against the VIC's rules, and the frame's option errors.
# usage: frame_test.sh BUSGRAF GOLDEN_DIR
set -u
bin=$1
golden=$2
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

run --run --frame --line 50 --at 45 -s 1 --vic '$d001=$32' --code-file "$golden/wait.s"
check "the worked example" cmp -s "$golden/frame_worked_example.out" "$scratch/out"

# ba_lines ARGS...: how many raster lines hold a cycle whose read waited for
# BA in the run's bus, and the first and the last of them.
ba_lines() {
    run --run --frame --bus "$@"
    awk -F, '$6 == "-" { print $2 }' "$scratch/out" | sort -un |
        awk 'NR == 1 { first = $1 } { n++; last = $1 } END { print n + 0, first, last }'
}

# A loop that reads in every cycle, for about 80 lines; with DEN clear in
# $d011 the frame has no badline.
busy='ldy #4; l: dex; bne l; dey; bne l; rts'
nobad='$d011=$0b'

# Each case worked by hand: what the run shows, and its arguments.
while IFS='|' read -r want args; do
    eval "a=($args)"
    # shellcheck disable=SC2154
    shows "$want" "${a[@]}"
done <<'CASES'
total: 26 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 17|--run --frame --line 311 --at 54 --total --code 'w: lda $d012; bne w; rts'
1,0,1,d012,37,R|--run --frame --line 311 --at 61 --bus --code 'lda $d012; lda $d011; lda $d011; rts'
1,0,4,d011,1b,R|--run --frame --line 311 --at 60 --bus --code 'lda $d011; lda $d011; rts'
1,0,1,d011,9b,R|--run --frame --line 311 --at 61 --bus --code 'lda $d011; rts'
  49     21    56      36    34  c005  nop          19 00 00 ff 24  ----------------------------------RR|--run --frame --line 49 --at 15 --code 'lda #$19; sta $d011; nop; rts'
total: 14 cycles, 0 lost to the VIC; the next instruction starts in line 51, cycle 21|--run --frame --line 51 --at 7 --total --code 'lda #$18; sta $d011; nop; rts'
total: 56 cycles, 42 lost to the VIC; the next instruction starts in line 51, cycle 63|--run --frame --line 51 --at 7 --total --code 'lda #$1b; sta $d011; nop; rts'
total: 14 cycles, 0 lost to the VIC; the next instruction starts in line 51, cycle 22|--run --frame --line 51 --at 8 --total --code 'dec $d011; nop; rts'
total: 14 cycles, 0 lost to the VIC; the next instruction starts in line 51, cycle 22|--model ntsc --run --frame --line 51 --at 8 --total --code 'dec $d011; nop; rts'
total: 55 cycles, 41 lost to the VIC; the next instruction starts in line 51, cycle 63|--model ntsc --run --frame --line 51 --at 8 --total --code 'inc $d020; nop; rts'
0,63,63,d019,70,R|--run --frame --line 63 --at 60 --vic '$d012=$40,$d011=$1b,$d01a=1' --bus --code 'lda $d019; ldx $d019; stx $d019; ldy $d019; rts'
0,64,4,d019,f1,R|--run --frame --line 63 --at 60 --vic '$d012=$40,$d011=$1b,$d01a=1' --bus --code 'lda $d019; ldx $d019; stx $d019; ldy $d019; rts'
0,64,12,d019,70,R|--run --frame --line 63 --at 60 --vic '$d012=$40,$d011=$1b,$d01a=1' --bus --code 'lda $d019; ldx $d019; stx $d019; ldy $d019; rts'
0,100,13,d019,70,R|--run --frame --line 100 --at 10 --vic '$d011=$1b,$d012=200' --bus --code 'lda $d019; lda #100; sta $d012; ldx $d019; rts'
0,100,23,d019,71,R|--run --frame --line 100 --at 10 --vic '$d011=$1b,$d012=200' --bus --code 'lda $d019; lda #100; sta $d012; ldx $d019; rts'
0,100,25,d019,70,R|--run --frame --line 100 --at 10 --vic '$d011=$1b,$d012=100' --bus --code 'lda #1; sta $d019; lda #100; sta $d012; ldx $d019; rts'
0,100,19,d012,64,R|--run --frame --line 100 --at 10 --bus --code 'lda #$0d; sta $d020; lda $d012; ldx #$34; stx $01; ldy $d012; lda $d020; rts; * = $d012; .byte $5a'
0,100,28,d012,5a,R|--run --frame --line 100 --at 10 --bus --code 'lda #$0d; sta $d020; lda $d012; ldx #$34; stx $01; ldy $d012; lda $d020; rts; * = $d012; .byte $5a'
0,100,32,d020,00,R|--run --frame --line 100 --at 10 --bus --code 'lda #$0d; sta $d020; lda $d012; ldx #$34; stx $01; ldy $d012; lda $d020; rts; * = $d012; .byte $5a'
stopped: the code ended at $d000|--run --frame --code 'jmp $d000; * = $d000; nop'
stopped: the code ended at $d001|--run --frame --code 'lda #$34; sta $01; jmp $d000; * = $d000; nop'
stopped: the code ended at $c005|--run --frame --code 'lda #1; sta $d020' --registers a=7
CASES

# A sprite at Y = $46 has DMA in the 21 lines from $46 (70 to 90), 42 when
# Y-expanded; started in line 80, its last 11; sprite 3's window runs into
# the next line's first cycles, so it holds BA in 22 lines.
check_equal "a sprite's 21 lines" "$(ba_lines --line 60 -s 1 --vic "\$d001=\$46,$nobad" --code "$busy")" "21 70 90"
check_equal "a Y-expanded sprite's 42 lines" \
    "$(ba_lines --line 60 -s 1 --vic "\$d001=\$46,\$d017=1,$nobad" --code "$busy")" "42 70 111"
check_equal "a start in the middle of a sprite's lines" \
    "$(ba_lines --line 80 -s 1 --vic "\$d001=\$46,$nobad" --code "$busy")" "11 80 90"
check_equal "sprite 3's lines" "$(ba_lines --line 60 -s 8 --vic "\$d007=\$46,$nobad" --code "$busy")" \
    "22 70 91"
check_equal "\$d015 cleared in a sprite's lines stops nothing" \
    "$(ba_lines --line 75 -s 1 --vic "\$d001=\$46,$nobad" --code "lda #0; sta \$d015; $busy")" "16 75 90"
# The sprite crunch: $d017 cleared in cycle 15 of line 71, the Y-expanded
# sprite's second line, makes MC (MCBASE 0, MC 3) 1, and its DMA lasts to
# line 112; written in cycle 14, the flip-flop is set at once, MCBASE takes
# MC's 3 in cycle 16, and the sprite ends in line 90 as an unexpanded one.
crunch() {
    ba_lines --line 71 --at "$1" -s 1 --vic "\$d001=\$46,\$d017=1,$nobad" \
        --code "lda #0; sta \$d017; $busy"
}
check_equal "a sprite crunch" "$(crunch 10)" "42 71 112"
check_equal "no crunch outside cycle 15" "$(crunch 9)" "20 71 90"

# FLD: each of 24 lines from $30 sets YSCROLL to its number plus 2, so
# none matches it when its cycle 12 comes, and the three badlines $33, $3b
# and $43 are gone: a line each, to line 72. Writing $d020 instead leaves
# them, and each costs the loop a line, so that $4b comes too.
fld() {
    printf '%s\n' '        ldx #24' \
        "line    lda \$d012" \
        '        clc' \
        '        adc #2' \
        '        and #7' \
        "        ora #\$18" \
        "        sta $1" \
        "        lda \$d012" \
        "next    cmp \$d012" \
        '        beq next' \
        '        dex' \
        '        bne line' \
        '        rts'
}
fld '$d011' >"$scratch/fld.s"
fld '$d020' >"$scratch/nofld.s"
check_equal "FLD removes the badlines" "$(ba_lines --line 48 --vic "\$d011=\$1b" --code-file "$scratch/fld.s")" \
    "0  "
shows "total: 1528 cycles, 0 lost to the VIC; the next instruction starts in line 72, cycle 17" \
    --run --frame --line 48 --vic "\$d011=\$1b" --total --code-file "$scratch/fld.s"
check_equal "the same loop without FLD" \
    "$(ba_lines --line 48 --vic "\$d011=\$1b" --code-file "$scratch/nofld.s")" "4 51 75"

# The sweep on the frame: every start cycle of the start line, with where
# and how each run ends.
shows "start,cycles,lost,frame,line,cycle,stop" --run --frame --line 50 -s 1 --vic '$d001=$32' --sweep \
    --code-file "$golden/wait.s"
shows "45,95,53,0,52,14,returned" --run --frame --line 50 -s 1 --vic '$d001=$32' --sweep \
    --code-file "$golden/wait.s"
shows "1,2,0,0,0,3,ended" --run --frame --sweep --code 'nop'
shows "1,12,0,0,0,13,limit" --run --frame --sweep --cycles 10 --code 'w: jmp w2; w2: jmp w'
shows "1,3,0,0,0,4,trapped" --run --frame --sweep --code 'jmp *'
shows "1,2,0,0,0,3,jam" --run --frame --sweep --code 'nop; jam'
shows "1,2,0,0,0,3,steps" --run --frame --sweep --steps 1 --code 'nop; nop'
run --run --frame --sweep --model ntsc --code nop
check_equal "the sweep has a row for each of 65 starts" "$(wc -l <"$scratch/out")" 66
shows " frame  model=6567r8 " --run --frame --model ntsc --code nop
shows "   0      1     2       2     0  c000  nop          00 00 00 ff 24  RR" --run --frame --code nop

# The raster interrupt: the worked example, and its sweep from line 120,
# whose handler starts in three cycles over the main loop's five.
run --run --frame --line 127 --at 19 --until "done" --code-file "$golden/raster.s"
check "the interrupt's worked example" cmp -s "$golden/raster_worked_example.out" "$scratch/out"
run --run --frame --line 120 --until "done" --sweep --code-file "$golden/raster.s"
check_equal "the worked example's sweep" \
    "$(awk -F, 'NR > 1 { print $5 "," $6 "," $7 }' "$scratch/out" | sort | uniq -c | tr -s ' ' | tr '\n' ';')" \
    " 25 128,22,reached; 25 128,23,reached; 13 128,24,reached;"
# A stable raster: a second interrupt from the first's NOPs, then a read of
# $d012 at the line's end and a branch of 2 or 3 cycles; every start reaches
# the stable point in the same cycle.
run --run --frame --line 120 --until stable --sweep --code-file "$golden/stable.s"
check_equal "a stable raster from every start" \
    "$(awk -F, 'NR > 1 { print $5 "," $6 "," $7 }' "$scratch/out" | sort | uniq -c | tr -s ' ')" \
    " 63 130,4,reached"

# Worked by hand: line 100's latch is set in its cycle 1, from which the
# IRQ line is low; the handler at $c200, which --until stops at. In order: a
# taken branch that crosses no page looks at its second access, so the line
# that falls in its last two cycles waits for the next instruction; one that
# crosses a page, and a read of the same cycles, look at their last; after
# CLI one more instruction runs; SEI is interrupted, with I set in the
# pushed P; after PLP one more; RTI is interrupted at once; on a badline the
# entry's pushes go on while its reads wait, before or after them; a handler
# that leaves the latch set is entered again after its RTI (and the entry
# is no instruction for --steps); a mask written to $d01a counts from the
# next cycle; a trap waits for the interrupt and ends the run after one pass
# of the handler; with I set, or a compare value past the frame, it ends at
# once.
at100='$d011=$1b,$d012=100,$d01a=1'
handler='* = $c200; h: rti; * = $fffe; .word h'
while IFS='|' read -r want args; do
    eval "a=($args)"
    shows "$want" "${a[@]}"
done <<CASES
 100      5    11       7     0  c006  irq          01 00 00 fc 24  RRWWWRR|--run --frame --line 99 --at 59 --vic '$at100' --until h --code 'cli; lda #1; bne t; t: nop; nop; $handler'
 100      3     9       7     0  c101  irq          01 00 00 fc 24  RRWWWRR|--run --frame --line 99 --at 58 --vic '$at100' --until h --code '* = \$c0f9; cli; lda #1; bne t; * = \$c101; t: nop; nop; $handler'
 100      3     9       7     0  c005  irq          00 00 00 fc 26  RRWWWRR|--run --frame --line 99 --at 59 --vic '$at100' --until h --code 'cli; lda #1; lda \$12; nop; $handler'
 100     14    20       7     0  c002  irq          00 00 00 fc 24  RRWWWRR|--run --frame --line 100 --at 10 --vic '$at100' --until h --code 'cli; nop; nop; $handler'
0,100,16,01fd,24,W|--run --frame --line 100 --at 10 --vic '$at100' --until h --registers p=0 --bus --code 'sei; nop; $handler'
 100     21    27       7     0  c005  irq          00 00 00 fc 24  RRWWWRR|--run --frame --line 100 --at 10 --vic '$at100' --until h --code 'lda #0; pha; plp; nop; nop; $handler'
 100     31    37       7     0  c00a  irq          00 00 00 fc 24  RRWWWRR|--run --frame --line 100 --at 10 --vic '$at100' --until h --code 'lda #\$c0; pha; lda #<r; pha; lda #0; pha; rti; r: nop; $handler'
  51     10    56      47    40  c001  irq          00 00 00 fc 24  RRWWW----------------------------------------RR|--run --frame --line 51 --at 8 --vic '\$d011=\$1b,\$d012=51,\$d01a=1' --registers p=0 --until h --code 'nop; nop; $handler'
  51     12    61      50    43  c001  irq          00 00 00 fc 24  -------------------------------------------RRWWWRR|--run --frame --line 51 --at 10 --vic '\$d011=\$1b,\$d012=51,\$d01a=1' --registers p=0 --until h --code 'nop; nop; $handler'
 100     31    37       7     0  c001  irq          00 00 00 fc 24  RRWWWRR|--run --frame --line 100 --at 10 --vic '$at100' --registers p=0 --steps 4 --code 'nop; nop; * = \$c200; h: inc \$d020; rti; * = \$fffe; .word h'
stopped: after 4 instructions|--run --frame --line 100 --at 10 --vic '$at100' --registers p=0 --steps 4 --code 'nop; nop; * = \$c200; h: inc \$d020; rti; * = \$fffe; .word h'
 100     20    26       7     0  c007  irq          01 00 00 fc 24  RRWWWRR|--run --frame --line 100 --at 10 --vic '\$d011=\$1b,\$d012=100' --registers p=0 --until h --code 'nop; lda #1; sta \$d01a; nop; nop; $handler'
total: 1275 cycles, 86 lost to the VIC; the next instruction starts in line 120, cycle 25|--run --frame --line 100 --at 10 --vic '\$d011=\$1b,\$d012=120,\$d01a=1' --registers p=0 --total --code 'jmp *; * = \$c200; h: asl \$d019; rti; * = \$fffe; .word h'
stopped: trapped at \$c000|--run --frame --line 100 --at 10 --vic '\$d011=\$1b,\$d012=120,\$d01a=1' --registers p=0 --total --code 'jmp *; * = \$c200; h: asl \$d019; rti; * = \$fffe; .word h'
total: 3 cycles, 0 lost to the VIC; the next instruction starts in line 100, cycle 13|--run --frame --line 100 --at 10 --vic '\$d011=\$1b,\$d012=120,\$d01a=1' --total --code 'jmp *; * = \$c200; h: asl \$d019; rti; * = \$fffe; .word h'
total: 3 cycles, 0 lost to the VIC; the next instruction starts in line 100, cycle 13|--run --frame --line 100 --at 10 --vic '\$d011=\$9b,\$d012=\$90,\$d01a=1' --registers p=0 --total --code 'jmp *; $handler'
CASES
# --until without the frame, and at the entry once an instruction has run.
shows "stopped: reached \$c002" --run --until 49154 --code 'nop; nop; nop; nop'
shows "stopped: reached \$c001" --run --until x --code 'nop; x: nop; nop'
shows "total: 5 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 6" \
    --run --until '$c000' --total --code 'l: nop; jmp l'
refuses "--until nowhere: no address, and no name of the code or its labels" \
    --run --until nowhere --code nop

# Runs worked by hand, each compared with its whole output.
prints_each "$golden/frame_runs.txt"

# The frame's errors and usage errors.
while IFS='|' read -r args what; do
    eval "a=($args)"
    refuses "$what" "${a[@]}"
done <<'CASES'
--run --frame --line 312 --code nop|--line 312: not a line from 0 to 311
--run --frame --model ntsc --line 263 --code nop|--line 263: not a line from 0 to 262
--run --frame --model ntsc-old --line 262 --code nop|--line 262: not a line from 0 to 261
--run --frame --line '$10' --code nop|--line takes decimal digits: "$10"
--run --frame --line '' --code nop|--line takes decimal digits: ""
--run --frame --vic '$d02f=1' --code nop|--vic $d02f=1: an address that is no VIC register from $d000 to $d02e
--run --frame --vic 'x=1' --code nop|--vic x=1: an address that is no VIC register
--run --frame --vic '$d019=1' --code nop|--vic $d019=1: $d013, $d014, $d019, $d01e and $d01f are not set at the start
--run --frame --vic '$d020=256' --code nop|--vic $d020=256: a value that is no number up to 255
--run --frame --vic '$d020=1,$d020=2' --code nop|--vic $d020=1,$d020=2: an address given twice
--run --frame --vic '$d020' --code nop|--vic $d020: an item without "="
--run --frame --vic '$d020=1,' --code nop|--vic $d020=1,: an item without "="
CASES
while IFS='|' read -r reason args; do
    read -ra a <<<"$args"
    usage_says "$reason" "${a[@]}"
done <<'CASES'
--frame needs --run or --prg|--frame --code nop
--frame needs --run or --prg|--frame
--line and --vic need --frame|--run --line 1 --code nop
--line and --vic need --frame|--run --vic $d020=1 --code nop
--frame takes its badlines from $d011; it takes no -b|--run --frame -b --code nop
--line needs a value|--run --frame --code nop --line
--vic needs a value|--run --frame --code nop --vic
--until needs --run or --prg|--until 1 --code nop
--until needs a value|--run --code nop --until
CASES
finish frame
