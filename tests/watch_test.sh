#!/usr/bin/env bash
# Runs watched over frames, through the built binary: runs that go on past
# a trap, frames and names in the listing, the window of --show, the frame
# line by line (--lines), and the picture; each case worked by hand.
# usage: watch_test.sh BUSGRAF GOLDEN_DIR
set -u
bin=$1
golden=$2
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# An interrupt every 25 lines from line 50 to line 300, the main loop a
# "jmp *": given its end, the run waits in the trap through every interrupt
# to the limit; the frame wholly run (frame 1) has an irq row in each of its
# eleven lines, and the frames' rows stand once each.
every=$golden/every25.s
run --run --frame --cycles 40000 --code-file "$every"
check_equal "an interrupt every 25 lines, in frame 1" \
    "$(awk '/^frame/ { f = $2; next } f == 1 && $7 == "irq" { printf "%s ", $1 }' "$scratch/out")" \
    "50 75 100 125 150 175 200 225 250 275 300 "
check_equal "the frames' rows" "$(grep '^frame' "$scratch/out" | tr '\n' ';')" "frame 1;frame 2;"
check_equal "the run's end" "$(tail -n 1 "$scratch/out")" "stopped: the limit of 40000 cycles"
shows "stopped: after 20000 instructions" --run --frame --until 0xffff --steps 20000 --code-file "$every"
# Without either the trap ends the run after one pass of the handler, and
# where no interrupt can come at once.
shows "stopped: trapped at \$c021" --run --frame --code-file "$every"
shows "stopped: trapped at \$c000" --run --frame --cycles 40000 --code 'jmp *'

# A run over a frame's end shows "frame 1" once, before line 0's first row.
run --run --frame --line 311 --at 40 --code 'ldx #20; l: dex; bne l; rts'
check_equal "a frame's row" "$(grep -n '^frame' "$scratch/out")" "13:frame 1"
check_equal "the rows about it" "$(sed -n '12p;14p' "$scratch/out" | cut -c1-4 | tr '\n' ' ')" " 311    0 "

# Names: a row "NAME:" before each run of a labelled instruction (two at
# one address in the source's order, no anonymous label), and the places
# that branches, jumps and JSR go to by their names.
names_source=$scratch/names.s
cat >"$names_source" <<'SOURCE'
        * = $c000
start
entry   ldx #2
loop    dex
        bne loop
        jsr sub
-       jmp done
sub     rts
done    rts
SOURCE
run --run --names --code-file "$names_source"
check "the listing with names" cmp -s "$golden/names.out" "$scratch/out"
shows "stopped: reached \$c003" --run --until loop+1 --code-file "$names_source"
shows "stopped: reached \$c002" --run --until 'done-$a' --code-file "$names_source"
shows "total: 6 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 7" \
    --run --entry sub+0 --total --code-file "$names_source"
while IFS='|' read -r what args; do
    eval "a=($args)"
    refuses "$what" "${a[@]}" --code-file "$names_source"
done <<'CASES'
--until loop+x: no number up to $ffff after the name's "+" or "-"|--run --until loop+x
--entry start-$c001: an address outside $0000-$ffff|--run --entry 'start-$c001'
--until lop+1: no address, and no name of the code or its labels|--run --until lop+1
CASES

# The label files of ACME's and 64tass's -l: "name = $c000", tabs, and a
# comment after it. A file by hand: the forms read, and those skipped (a
# value past $ffff, a negative one, a text).
printf 'top\t= $c002 ; a comment\n\tback\t=\t49152\nbig = $10000\nneg = -3\nstr = "ab"\nal C:c00c .end\nodd = $c003 x\n' \
    >"$scratch/hand.lbl"
run --run --names --labels "$scratch/hand.lbl" --code 'ldx #1; dex; bne $c002; rts'
check_equal "a label file's names" "$(grep ':$' "$scratch/out" | tr '\n' ' ')" "back: top: "
check_equal "a label file's places" "$(grep -c 'bne top' "$scratch/out")" 1
for tool in acme 64tass; do
    if ! command -v "$tool" >/dev/null; then
        echo "SKIP: $tool is not installed: its label file is not read"
        continue
    fi
    if [[ $tool == acme ]]; then
        acme -f cbm -o "$scratch/names.prg" -l "$scratch/names.lbl" "$names_source"
    else
        64tass -q -o "$scratch/names.prg" -l "$scratch/names.lbl" "$names_source"
    fi
    run --prg "$scratch/names.prg" --labels "$scratch/names.lbl" --names
    check_equal "$tool's label file, the listing's rows" \
        "$(grep -v '^start:$' "$scratch/out" | cut -c35-)" "$(grep -v '^start:$' "$golden/names.out" | cut -c35-)"
done

# The window: the rows whose instruction starts in it, the totals of the
# whole run.
run --run --frame --cycles 40000 --show 50..50 --code-file "$every"
check_equal "a line in every frame" "$(awk 'NR > 2 && !/^(frame|total|stopped)/ { print $1 }' "$scratch/out" | sort -u | tr '\n' ' ')" "50 "
check_equal "its frames" "$(grep -c '^frame' "$scratch/out")" 1
check_equal "the whole run's totals" "$(tail -n 1 "$scratch/out")" "stopped: the limit of 40000 cycles"
run --run --frame --cycles 40000 --show 1:300..2:0 --code-file "$every"
check_equal "a frame's lines" "$(awk 'NR > 2 && !/^(total|stopped)/ { print $1 }' "$scratch/out" | uniq | tr '\n' ' ')" \
    "frame 300 301 302 303 304 305 306 307 308 309 310 311 frame 0 "
run --run --frame --cycles 40000 --show 300..10 --code-file "$every"
check_equal "lines over a frame's end" "$(awk 'NR > 2 && !/^(total|stopped)/ { print $1 }' "$scratch/out" | uniq | tr '\n' ' ' | cut -c1-40)" \
    "300 301 302 303 304 305 306 307 308 309 "
check_equal "and into the next" "$(awk 'NR > 2 && !/^(total|stopped)/ { print $1 }' "$scratch/out" | uniq | sed -n '13p;24p;25p' | tr '\n' ' ')" \
    "frame 10 300 "
shows "stopped: the limit of 40000 cycles" --run --frame --line 100 --cycles 40000 --show 0:10..0:20 --code-file "$every"
check_equal "a frame's lines before the start" "$(wc -l <"$scratch/out")" 4
run --run --frame --cycles 40000 --names --show irq..irq+5 --code-file "$every"
check_equal "a name's runs" "$(grep -c '^irq:$' "$scratch/out")" 22
check_equal "each up to its end" "$(grep -c 'ldx \$02' "$scratch/out")" 22
check_equal "nothing after it" "$(grep -c 'inx' "$scratch/out")" 0
while IFS='|' read -r what args; do
    eval "a=($args)"
    refuses "$what" "${a[@]}" --code-file "$every"
done <<'CASES'
--show 50: not FROM..TO, each a line of the frame, FRAME:LINE or a name|--run --frame --show 50
--show 50..312: not FROM..TO, each a line of the frame|--run --frame --show 50..312
--show x: no address, and no name|--run --frame --show x..y
--show irq..60: --lines lists lines: no name, a line or FRAME:LINE|--run --frame --lines --show irq..60
CASES

# The frame line by line.
prints_each "$golden/watch_runs.txt"
run --run --frame --lines --cycles 20000 --code-file "$every"
check_equal "the lines' interrupts" \
    "$(awk -F, 'NR > 1 && $7 != "" { printf "%s:%s ", $2, $7 }' "$scratch/out")" \
    "50:irq@5 75:irq@5 100:irq@3 125:irq@3 150:irq@3 175:irq@3 200:irq@3 225:irq@3 250:irq@3 275:irq@3 300:irq@3 "
check_equal "the listing's" \
    "$("$bin" --run --frame --cycles 20000 --code-file "$every" | awk '$7 == "irq" { printf "%s:irq@%s ", $1, $2 }')" \
    "50:irq@5 75:irq@5 100:irq@3 125:irq@3 150:irq@3 175:irq@3 200:irq@3 225:irq@3 250:irq@3 275:irq@3 300:irq@3 "
# lines_where ARGS...: the lines (frame:line) of --lines ARGS whose column
# $col holds $want.
lines_where() {
    run --run --frame --lines "$@"
    awk -F, -v c="$col" -v w="$want" '$c == w { printf "%s:%s ", $1, $2 }' "$scratch/out"
}
fld() {
    printf '%s\n' '        ldx #24' "line    lda \$d012" '        clc' '        adc #2' '        and #7' \
        "        ora #\$18" "        sta $1" "        lda \$d012" "next    cmp \$d012" '        beq next' \
        '        dex' '        bne line' '        rts'
}
fld '$d011' >"$scratch/fld.s"
fld '$d020' >"$scratch/nofld.s"
col=3 want=1
check_equal "FLD: no badline" "$(lines_where --line 48 --vic '$d011=$1b' --code-file "$scratch/fld.s")" ""
check_equal "without FLD" "$(lines_where --line 48 --vic '$d011=$1b' --code-file "$scratch/nofld.s")" \
    "0:51 0:59 0:67 0:75 "
check_equal "a badline's BA" "$(awk -F, '$2 == 59 { print $4 }' "$scratch/out")" 43
# A sprite at Y = $46: sprite 0 fetches in the 21 lines from 70, sprite 3
# in the next line's first cycles, so in the 21 from 71.
col=5 want=01
check_equal "sprite 0's lines" \
    "$(lines_where --line 60 -s 1 --vic '$d001=$46,$d011=$0b' --cycles 2500 --code 'l: nop; jmp l' | wc -w)" 21
check_equal "the first and the last" "$(awk -F, '$5 == "01" { print $2 }' "$scratch/out" | sed -n '1p;$p' | tr '\n' ' ')" "70 90 "
check_equal "their BA" "$(awk -F, '$5 == "01" { print $4 }' "$scratch/out" | sort -u)" 5
col=5 want=08
check_equal "sprite 3's lines" \
    "$(lines_where --line 60 -s 8 --vic '$d007=$46,$d011=$0b' --cycles 2500 --code 'l: nop; jmp l' | tr ' ' '\n' | sed -n '1p;$p' | tr '\n' ' ')" \
    "0:71 0:91 "
# The top and bottom border opened: from line 249 on (24 rows, where 249
# lies outside 55-246) to the next frame's line 50.
col=6 want=open
run --run --frame --line 240 --lines --cycles 30000 --code-file "$golden/topbottom.s"
check_equal "the open lines" "$(awk -F, '$6 == "open" { print $1 ":" $2 }' "$scratch/out" | sed -n '1p;63p;64p;114p;115p' | tr '\n' ' ')" \
    "0:249 0:311 1:0 1:50 1:249 "
check_equal "the line where the border closes" "$(awk -F, '$1 == 1 && $2 == 51 { print $6 }' "$scratch/out")" closed

# The picture of the frame the run ended in: 8 pixels a cycle; $d020's
# new colour from the cycle after the write; a darker shade where BA is low
# (line 99 is a badline); black where the run did not go.
run --run --frame --line 98 --at 58 --picture "$scratch/p.png" \
    --code 'lda #2; sta $d020; ldx #0; l: dex; bne l; lda #7; sta $d020; rts'
check_equal "the picture's file" "$(wc -c <"$scratch/p.png")" 157746
if command -v python3 >/dev/null; then
    check_equal "the picture's pixels" \
        "$(python3 "$(dirname "$0")/read_png.py" "$scratch/p.png" 496,98 0,99 88,99 240,99 432,99 440,99 0,97 232,98 120,121 288,121)" \
        "504 312 6c5eb5 68372b 341b15 1a143c 352879 68372b 000000 000000 68372b 000000"
    # $d020 written ($f2: red) in cycle 15 of line 20, in the upper border:
    # the new colour from cycle 16 (pixel 120) on.
    run --run --frame --line 20 --at 10 --picture "$scratch/u.png" --code 'lda #$f2; sta $d020; rts'
    check_equal "the border's colour within a line" \
        "$(python3 "$(dirname "$0")/read_png.py" "$scratch/u.png" 112,20 120,20)" \
        "504 312 6c5eb5 68372b"
    # $d021 written ($f1: white, the high bits unused) through its mirror $d061
    # in cycle 25 of line 100: the background's new colour from cycle 26
    # (pixel 200) on.
    run --run --frame --line 100 --at 20 --picture "$scratch/b.png" \
        --code 'lda #$f1; sta $d061; ldx #3; l: dex; bne l; rts'
    check_equal "the background through a mirror" \
        "$(python3 "$(dirname "$0")/read_png.py" "$scratch/b.png" 192,100 200,100)" \
        "504 312 352879 ffffff"
    # DEN set in cycle 33 of line 51, after its left compare: the vertical
    # flip-flop is cleared in cycle 63, and line 52 shows the background
    # from its left compare on; with DEN clear the border stays.
    for den in 1b:352879 0b:6c5eb5; do
        run --run --frame --line 51 --at 28 --vic '$d011=$0b' --picture "$scratch/d.png" \
            --code "lda #\$${den%:*}; sta \$d011; ldx #30; l: dex; bne l; rts"
        check_equal "DEN \$${den%:*} in line 51" \
            "$(python3 "$(dirname "$0")/read_png.py" "$scratch/d.png" 232,51 128,52 232,52)" \
            "504 312 6c5eb5 ${den#*:} ${den#*:}"
    done
else
    echo "SKIP: python3 is not installed: the picture's pixels are not read back"
fi
if command -v pngcheck >/dev/null; then
    check "pngcheck takes the picture" pngcheck -q "$scratch/p.png"
else
    echo "SKIP: pngcheck is not installed"
fi
run --run --frame --picture /nonexistent/p.png --code nop
check_equal "a picture that cannot be written" "$status:$(cat "$scratch/err")" \
    "255:busgraf: --picture /nonexistent/p.png: No such file or directory"
run --run --frame --picture /dev/full --code nop
check_equal "a picture that cannot be written whole" "$status:$(cat "$scratch/err")" \
    "255:busgraf: --picture /dev/full: No space left on device"
check "a file that stood before is left" test -c /dev/full
# A KERNAL image whose reset never reaches BASIC: no picture is made.
{ printf '\x4c\x00\xe0'; head -c 8189 /dev/zero; } >"$scratch/kernal"
run --run --frame --rom kernal="$scratch/kernal" --picture "$scratch/never.png" --code rts
check_equal "no picture of a run that did not start" "$status:$(test -e "$scratch/never.png" && echo made)" \
    "255:"

while IFS='|' read -r reason args; do
    read -ra a <<<"$args"
    usage_says "$reason" "${a[@]}"
done <<'CASES'
--names and --show need --run or --prg|--names --code nop
--names and --show need --run or --prg|--show 1..2 --code nop
--lines and --picture need --frame|--run --lines --code nop
--lines and --picture need --frame|--run --picture x.png --code nop
--lines prints the frame line by line; it takes no --sweep, --total or --bus|--run --frame --lines --bus --code nop
--names marks the listing; it takes no --sweep, --total, --bus or --lines|--run --frame --names --lines --code nop
--show is a window of the listing; it takes no --sweep or --total|--run --show 1..2 --total --code nop
--picture shows one run's frame; it takes no --sweep|--run --frame --picture x.png --sweep --code nop
--show needs a value|--run --code nop --show
CASES

finish watch
