#!/usr/bin/env bash
# The code mode through the built binary: listings and sweeps worked by hand,
# how the code is read, and every way a code or its options can be wrong.
# usage: code_test.sh BUSGRAF GOLDEN_DIR
set -u
bin=$1
golden=$2
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# The worked examples, and more worked by hand: a stall on an opcode fetch,
# writes in the three cycles after BA falls, a run over the line's end into
# a line that is no badline, a taken branch that crosses a page, an
# interrupt with every sprite on, and the 6567R8.
run -b -s 1 --at 10 --code 'lda #$01; sta $d020; inc $d021; nop'
check "the worked listing" cmp -s "$golden/code_worked_example.out" "$scratch/out"
for line in 51,6,0 52,11,5 56,10,4 60,6,0 start,cycles,lost; do
    shows "$line" -s 1 --sweep --code 'inc $d020'
done
run -s 1 --sweep --code 'inc $d020'
check_equal "the sweep has a line for each of 63 starts" "$(wc -l <"$scratch/out")" 64
shows "   0      9    12       4     0  sta \$d020  RRRW" -b --at 9 --code 'sta $d020; nop'
shows "   0     13    56      44    42  nop        $(printf -- '-%.0s' {1..42})RR" \
    -b --at 9 --code 'sta $d020; nop'
shows "   0     12    56      45    43  nop   $(printf -- '-%.0s' {1..43})RR" -b --at 12 --code nop
shows "   0     53    61       9     2  irq   RRWWW--RR" -s 1 --at 53 --code irq
shows "   1     13    14       2     0  nop   RR" -b --at 62 --code 'nop;nop;nop;nop;nop;nop;nop;nop'
shows "total: 16 cycles, 0 lost to the VIC; the next instruction starts in line 1, cycle 15" \
    -b --at 62 --code 'nop;nop;nop;nop;nop;nop;nop;nop'
shows "   0     54    62       9     5  bne loop taken cross  R-----RRR" \
    -s 1 --at 54 --code 'bne loop taken cross'
shows "   0     50    12      26    19  irq   RRWWW$(printf -- '-%.0s' {1..19})RR" \
    -s 0xff --at 50 --code irq
for line in 52,6,0 53,11,5 65,6,0; do
    shows "$line" --model ntsc -s 1 --sweep --code 'inc $d020'
done
shows " model=6567r8 " --model ntsc --at 65 --code nop
shows "   0     65     1       2     0  nop   RR" --model ntsc --at 65 --code nop
shows "   0      1     6       6     0  lda (\$12),y cross  RRRRRR" --code 'lda ($12),y cross'

# How the code is read: pieces at ";" and line breaks, blanks around them,
# labels, letter case, the modes an operand gives.
code_reads() { # code_reads CODE BUS...: the bus text of each instruction
    local code=$1
    shift
    run --code "$code"
    local got
    got=$(awk 'NR > 1 && !/^total/ { print $NF }' "$scratch/out" | tr '\n' ' ')
    check_equal "busgraf --code '$code'" "$got" "$* "
}
code_reads 'lda #1' RR
code_reads $' \tLDA #1 \r\n\n; ;Nop\t' RR RR
code_reads 'loop: lda $12; end:' RRR
code_reads 'lda $12' RRR
code_reads 'lda $0012' RRRR
code_reads 'lda 255; lda 0255; lda 256' RRR RRR RRRR
code_reads 'lda %11111111; lda %011111111' RRR RRRR
code_reads 'lda $12,X; lda $12,y; ldx $12,Y; lda $1234,x' RRRR RRRR RRRR RRRR
code_reads 'lda $1234,x cross; lda ($12),y CROSS; lda ($12),y' RRRRR RRRRRR RRRRR
code_reads 'lda (zp,x); lda (zp),y; jmp (vector); jmp ($1234); jmp $12' RRRRRR RRRRR RRRRR RRRRR RRR
code_reads 'lda screen+1; lda a; asl a; asl A; asl; inc a' RRRR RRRR RR RR RR RRRRWW
code_reads 'sta $12; sta $12,x; sta $1234,y; sta ($12,x); sta ($12),y' RRW RRRW RRRRW RRRRRW RRRRRW
code_reads 'inc $12; inc $12,x; inc $1234; inc $1234,x' RRRWW RRRRWW RRRRWW RRRRRWW
code_reads 'pha; pla; jsr $1000; rts; rti; brk; nmi' RRW RRRR RRRWWR RRRRRR RRRRRR RRWWWRR RRWWWRR
code_reads 'bne *-2; beq loop taken; bcc far Cross Taken' RR RRR RRRR
code_reads 'nop #$01; loop dex; loop2:dey; zp = $fb; sta zp; lda #'"';'"'; .byte 1' RR RR RR RRW RR
code_reads 'lax (zp),y; zp = $fb; sax zp; dcp $1234,x; jam2 = 2; - nop; bne -' RRRRR RRW RRRRRWW RR RR
code_reads 'x = $12; lda x,x; lda <$1234; lda '"'a'"'; inc a; lda ( $fb ) , y' RRRR RRR RRR RRRRWW RRRRR
run --code 'loop:  lda   #$01    ;sta $d020'
check_equal "the code column holds the words as typed, one blank apart" \
    "$(sed -n 2,3p "$scratch/out" | cut -c 34-51)" "lda #\$01   RR
sta \$d020  RRRW"

# A file: a line a piece, ";" starts a comment, and line numbers in errors.
printf 'start:\n  lda #$01 ; the colour\n\n\tsta $d020\r\n; only a comment\nnop' >"$scratch/code.s"
run --code-file "$scratch/code.s"
check_equal "--code-file reads a line a piece" "$(awk 'NR > 1 && !/^total/ { print $NF }' "$scratch/out" |
    tr '\n' ' ')" "RR RRRW RR "
run --code-file - <"$scratch/code.s"
check "--code-file - reads standard input" cmp -s "$scratch/out" <("$bin" --code-file "$scratch/code.s")
# Past the first block a pipe gives, the text grows as it is read.
for ((i = 0; i < 6000; i++)); do echo ' nop ; a comment to make the text long'; done >"$scratch/long.s"
run --total --code-file - <"$scratch/long.s"
check_equal "--code-file - reads a long text whole" "$(tail -n 1 "$scratch/out")" \
    "total: 12000 cycles, 0 lost to the VIC; the next instruction starts in line 190, cycle 31"
printf 'lone\n  label\n' >"$scratch/label.s"
refuses 'instruction 1, line 2, column 3: "label": an unknown mnemonic' --code-file "$scratch/label.s"
printf '\x01\x02\x03\x04\x05' >"$scratch/data.bin"
printf '.binary "data.bin", 1, 2\n!bin "data.bin",,4\n nop\n .binary "data.bin", 9\n' >"$scratch/bin.s"
refuses 'instruction 2, line 4, column 2: ".binary "data.bin", 9": the file has 5 bytes to skip from' \
    --code-file "$scratch/bin.s"
# Includes: a fault names the included file and its line; a file that
# cannot be read, a round of includes and too deep a nest are faults.
mkdir -p "$scratch/inc"
printf ' nop\n !source "inc/a.s"\n' >"$scratch/main.s"
printf ' lda #1\n !src "b.s"\n' >"$scratch/inc/a.s"
printf ' nop\n foo bar\n' >"$scratch/inc/b.s"
refuses "instruction 4, in \"$scratch/inc/b.s\", line 2, column 2: \"foo bar\": an unknown mnemonic" \
    --code-file "$scratch/main.s"
printf ' .include "inc/nope.s"\n' >"$scratch/inc/b.s"
refuses "instruction 3, in \"$scratch/inc/b.s\", line 1, column 2: \".include \"inc/nope.s\"\": $scratch/inc/inc/nope.s: No such file or directory" \
    --code-file "$scratch/main.s"
printf ' !src "../main.s"\n' >"$scratch/inc/b.s"
refuses "\"!src \"../main.s\"\": the includes go round: $scratch/main.s > $scratch/inc/a.s > $scratch/inc/b.s > $scratch/inc/../main.s" \
    --code-file "$scratch/main.s"
printf ' !src "deep.s"\n' >"$scratch/inc/deep.s"
refuses "\"!src \"deep.s\"\": the includes go round" --code-file "$scratch/inc/deep.s"
for i in $(seq 0 65); do printf ' !src "d%d.s"\n' $((i + 1)) >"$scratch/inc/d$i.s"; done
refuses "instruction 1, in \"$scratch/inc/d64.s\", line 1, column 2: \"!src \"d65.s\"\": includes nest deeper than 64" \
    --code-file "$scratch/inc/d0.s"
printf ' nop\n' >"$scratch/inc/d65.s"
run --code-file "$scratch/inc/d1.s"
check "includes 64 deep are read" grep -q "^   0      1     2       2     0  nop   RR" "$scratch/out"
printf ' nop\n !error "no room"\n' >"$scratch/inc/b.s"
refuses "instruction 4, in \"$scratch/inc/b.s\", line 2, column 2: \"!error \"no room\"\": no room" \
    --code-file "$scratch/main.s"
# What grows without end: more than 10,000 files read, a million macro calls
# or statements.
: >"$scratch/inc/e.s"
for i in $(seq 101); do echo ' !src "e.s"'; done >"$scratch/inc/f.s"
for i in $(seq 100); do echo ' !src "f.s"'; done >"$scratch/inc/g.s"
refuses 'more than 10000 files are included' --code-file "$scratch/inc/g.s"
macros='!macro m0 { }'
for i in $(seq 21); do macros+="; !macro m$i { +m$((i - 1)); +m$((i - 1)) }"; done
refuses 'the macros are called more than 1000000 times' --code "$macros; +m21"
refuses 'instruction 1000001: "nop": the source makes more than 1000000 statements' \
    --code '!for i, 0, 999999 { nop; nop }'
refuses 'instruction 2: "!byte i": the code runs past $ffff' \
    --run --code 'nop; * = $fffe; !for i, 0, 3 { !byte i }'
refuses 'instruction 1: "!src "x"": x: No such file or directory' --code '!src "x"'
refuses '--define X: is NAME=VALUE' --define X --code nop
refuses '--define X=y: takes a value of numbers alone' --define X=y --code nop
refuses '--define X=1+: an operator without an operand' --define X=1+ --code nop
refuses 'instruction 1: ".text "a^"": the encoding has no byte for "^"' --ascii --code '.text "a^"'
shows "0,2,c001,02,R" --define 'N=1+1' --run --bus --code 'lda #N'
refuses 'instruction 1: ".include x": a file is included as "PATH"' --code '.include x'
refuses 'instruction 1: ".import far": "far" is imported and defined nowhere in the source' \
    --code '.import far; lda far'
refuses 'no .dsection places the section "d"' --code '.section d; nop; .send; rts'
refuses 'instruction 1: ".byte 1.5-2": a value with a fraction below 0 does not fit 64tass'"'"'s unsigned data' \
    --code '.byte 1.5-2; nop'
refuses 'instruction 1: ".segment "HIGH"": the segment "HIGH" has no place in ld65'"'"'s C64 layout' \
    --code '.segment "HIGH"; nop'
shows '   0      1     2       2     0  c000  lda #$03     03 00 00 ff 24  RR' \
    --run --code '.import far; lda #far; rts; far = 3'
refuses 'instruction 1: ".feature dollar_is_pc": ca65'"'"'s feature "dollar_is_pc" is not read' \
    --code '.feature dollar_is_pc; nop'
printf 'nop\n\nlda ($1234),y\n' >"$scratch/bad.s"
refuses 'instruction 2, line 3, column 1: "lda ($1234),y": ' --code-file "$scratch/bad.s"
refuses "$scratch/missing.s: No such file or directory" --code-file "$scratch/missing.s"
refuses "Is a directory" --code-file "$scratch"
# The column is that of the words shown, past a label and the blanks.
printf 'nop\nloop:\tinc  ($12),y\n' >"$scratch/col.s"
refuses 'instruction 2, line 2, column 7: "inc ($12),y": inc has no izy mode' --code-file "$scratch/col.s"
printf 'nop\n  x: nop\n x nop\n' >"$scratch/col.s" # the label shown too: its column
refuses 'instruction 3, line 3, column 2: "x nop": "x" is defined twice' --code-file "$scratch/col.s"
printf 'nop\nlda\0x #1\n' >"$scratch/nul.s"
refuses 'instruction 2, line 2, column 1: "lda\x00x #1": a NUL byte' --code-file "$scratch/nul.s"
printf '; nothing\n\n  \n' >"$scratch/empty.s"
refuses "no instruction" --code-file "$scratch/empty.s"
refuses "no instruction" --code ' ; ;'
refuses "no instruction" --code ''
refuses "no instruction" --code 'label:'

# Every error of a code, with the first bad instruction named.
while IFS='|' read -r code what; do
    refuses "$what" --code "$code"
done <<'CASES'
foo|instruction 1: "foo": an unknown mnemonic
nop; lda|instruction 2: "lda": an operand is missing
rts $12|takes no operand
bne|a branch needs its target
sta #1|sta has no imm mode
lda #|"#" needs a value
stx $1234,y|stx has no aby mode
ldx $12,x|ldx has no abx mode
jsr ($1234)|jsr has no ind mode
lda ($12)|lda has no ind mode
lda ($12,y)|(V,X), (V),Y or (V)
lda ($12),x|(V,X), (V),Y or (V)
lda ($12|(V,X), (V),Y or (V)
lda ()|(V,X), (V),Y or (V)
lda ($1234,x)|take a zero-page address
lda ($0012),y|take a zero-page address
lda ,x|V holds no
lda $12,x,y|V holds no
lda $12,z|V holds no
lda $|a bad number
lda $123456789|a bad number
lda $12345|the value 74565 does not fit a word
lda $1g|a bad number
lda %|a bad number
lda %2|a bad number
lda %111111111111111111111111111111111|a bad number
lda 4294967296|a bad number
lda 65536|the value 65536 does not fit a word
lda 12ab|a bad number
lda $12 fast|a bad number
lda $1234,x cross cross|a flag is given twice
bne x taken taken|a flag is given twice
lda #1 taken|"taken" is only for a branch
lda $1234,x taken|"taken" is only for a branch
lda $12,x cross|"cross" is only for
sta $1234,x cross|"cross" is only for
bne x cross|"cross" is only for
lda $1234 cross taken cross|a flag is given twice
lda #$g1|a bad number
lda #1.|an operator is missing before "."
jmp +1|there is no unary plus
lda #$1234|the value 4660 does not fit a byte (-128 to 255)
lda #-129|the value -129 does not fit a byte
lda $ffff+1|the value 65536 does not fit a word
*=$1234; sta (*+2),y|(V,X) and (V),Y take a zero-page address
loop: nop; loop: nop|instruction 2: "loop: nop": "loop" is defined twice
x = 1; x = 2|instruction 1: "x = 2": "x" is defined twice
!for i, 0, 1 { nop }; i nop|instruction 3: "i nop": "i" is defined twice
nop; !foo 1|instruction 2: "!foo 1": an unsupported directive
nop; .foo !bar|an unsupported directive
lda 1+(2|unbalanced parentheses
lda (1+2)+3)|unbalanced parentheses
lda 1+|an operator without an operand
lda 1?2|an unknown character "?"
.byte 1/0|instruction 1: ".byte 1/0": a division by zero
.byte|a value is missing
.byte 1,,2|a value is missing
.fill later|.fill needs a count from 0 to 65536
.binary "no such file"|no such file: No such file or directory
lda -|no anonymous label "-" before this
lda ++|no anonymous label "++" after this
start: lda v; end: nop; v = (end-start)*256-768|the sizes do not settle after 16 passes
sei; cls; lda #0|instruction 2: "cls": an unknown mnemonic
ldaa #1|instruction 1: "ldaa #1": an unknown mnemonic
jam|jam stops the CPU
kil|jam stops the CPU
.byte 1%0|a division by zero
nop; .segment CODE|instruction 2: ".segment CODE": .segment takes a segment's name in quotes
loop .struct|instruction 1: ".struct": an unsupported directive
 .endstruct|instruction 1: ".endstruct": an unsupported directive
#import "x.asm"|instruction 1: "#import "x.asm"": an unsupported directive
nop; !error "no room: ", 3*4|instruction 2: "!error "no room: ", 3*4": no room: 12
x = 2; .cerror x > 1, "x is ", x|instruction 1: ".cerror x > 1, "x is ", x": x is 2
.cerror later, "bad"|the condition must be known where it stands
!if later { nop }; later = 1|instruction 1: "!if later {": the value must be known where it stands
.if x; nop; .fi; x = 1|instruction 1: ".if x": the value must be known where it stands
!if 1 { nop|instruction 1: "!if 1 {": the block is not closed
.rept 2; nop|instruction 1: ".rept 2": the block is not closed
nop; }|instruction 2: "}": a "}" that closes no block
 .fi|instruction 1: ".fi": .fi without the block it belongs to
!if 1 { nop } else { nop } else { nop }|instruction 2: "else {": else follows only !if
!macro m .a, .b { nop }; +m 1|instruction 1: "+m 1": the macro "m" takes 2 values, not 1
m .macro a; .endm; #m|instruction 1: "#m": the macro "m" takes 1 values, not 0
!macro m { +m }; +m|instruction 1: "+m": the macros call each other deeper than 64
+nope 1|instruction 1: "+nope 1": no macro "nope" is defined before this
x .macro; lda #\1; .endm; #x \1|instruction 1: "lda #\\1": an unknown character "\"
!macro m { nop }; !macro m { nop }|the macro "m" is defined twice
!for i, 0, 2000000 { }|instruction 1: "!for i, 0, 2000000 {": the loops make more than 1000000 passes
!for i { }|!for takes NAME, START, END or NAME, END
.for i, 1, 2; .next|.for takes NAME = START, CONDITION, STEP
.for i = 0, i < 2, j += 1; .next|.for's step is NAME += V
!for i, 1, 2 { !error "pass ", i }|instruction 1: "!error "pass ", i": pass 1
CASES

# A warning goes to standard error, and the run goes on; one whose
# condition fails says nothing.
run --code $'x = 1\n!warn "x is ", x\n.cwarn x == 2, "two"\n.warn "at ", *\nnop'
check_equal "warnings" "$(cat "$scratch/err")" 'busgraf: instruction 1: "!warn "x is ", x": a warning: x is 1
busgraf: instruction 1: ".warn "at ", *": a warning: at 49152'
check "the run goes on after a warning" grep -q "^   0      1     2       2     0  nop   RR" "$scratch/out"
# A word of another assembler's directives that is a label where it stands.
shows "   0      1     2       2     0  nop   RR" --code ".next nop"
code_reads $'.end nop\n jmp .end' RR RRR

# --at and the combinations of the options.
refuses "--at 64: not a cycle from 1 to 63" --at 64 --code nop
refuses "--at 0: not a cycle from 1 to 63" --at 0 --code nop
refuses "not a cycle from 1 to 65" --model ntsc --at 66 --code nop
refuses '--at takes decimal digits: "$10"' --at '$10' --code nop
# The fault of the earliest piece is the one reported, whichever step of
# the reading finds it: a syntax fault stops the reading, a name defined
# twice the passes, a value that does not fit only the last pass.
while IFS='|' read -r code what; do
    refuses "$what" --code "${code//\\n/$'\n'}"
    refuses "$what" --run --code "${code//\\n/$'\n'}"
done <<'CASES'
lda #256\nnop\nlda #$12345|instruction 1: "lda #256": the value 256 does not fit a byte
a: nop\na: nop\nnopp|instruction 2: "a: nop": "a" is defined twice
a: nop\nlda #256\na: nop|instruction 2: "lda #256": the value 256 does not fit a byte
nop\nlda #$123456789\nlda #256|instruction 2: "lda #$123456789": a bad number
jmp x\nx nopp|instruction 2: "x nopp": an unknown mnemonic
.byte 300\na: nop\na: nop|instruction 1: ".byte 300": the value 300 does not fit a byte
lda #256\na: nop\na: nop\nnopp|instruction 1: "lda #256": the value 256 does not fit a byte
nop\na: nop\nlda #256\na: nop\nnopp|instruction 3: "lda #256": the value 256 does not fit a byte
CASES
refuses 'instruction 1: "adc #$12345": the value 74565 does not fit a byte' \
    --code $'adc #$12345\r\nA: tya ;A: Stx $DB,y; nopp;'
refuses 'instruction 1: "bne -": no anonymous label "-" before this' --run --code $'bne -\nnopp'

# ca65's ":" labels, found by ":-" and ":+"; "irq" alone in the first column
# of a file is a label, indented it is the trace's interrupt.
shows "total: 25 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 26" \
    --run --total --code $'ldx #3\n:\ndex\nbne :-\nbeq :+\nnop\n:\nrts'
refuses 'instruction 1: "bne :+": no anonymous label ":+" after this' --run --code 'bne :+'
printf 'irq\n lda #1\n jmp irq\n irq\n' >"$scratch/irq.s"
run --code-file "$scratch/irq.s"
check_equal "irq labels and interrupts" "$(awk 'NR > 1 && !/^total/ { print $NF }' "$scratch/out" |
    tr '\n' ' ')" "RR RRR RRWWWRR "
# ca65's macros put their values for the parameters' names; 64tass's only
# for \NAME, a label of that name kept.
shows "0,2,c001,07,R" --run --bus --code $'.macro put v\n lda #v\n.endmacro\n put 7'
shows "0,2,c001,07,R" --run --bus --code $'p .macro first\nfirst lda #\\first\n.endm\n #p 7'
# A byte-order mark opens a file, and only a file.
printf '\xef\xbb\xbf  lda #1\n  nop\n' >"$scratch/bom.s"
shows "   0      3     4       2     0  nop     RR" --code-file "$scratch/bom.s"
refuses "an unknown mnemonic" --code $'\xef\xbb\xbfnop'
printf ' !src "bom.s"\n' >"$scratch/with_bom.s"
shows "   0      3     4       2     0  nop     RR" --code-file "$scratch/with_bom.s"
shows "   0      3     4       2     0  nop     RR" --code-file - <"$scratch/bom.s"
refuses '--at takes decimal digits: "1x"' --at 1x --code nop
refuses '--at takes decimal digits: "+5"' --at +5 --code nop
refuses '--at takes decimal digits: " 5"' --at ' 5' --code nop
refuses '--at takes decimal digits: "\x1b[31m"' --at $'\e[31m' --code nop
refuses "--at 99999999999999999999:" --at 99999999999999999999 --code nop
shows "   0     64     1       2     0  nop   RR" --model ntsc-old --at 064 --code nop
refuses "--at 70" --at 70 --code-file "$scratch/missing.s"
refuses "missing.s" --code-file "$scratch/missing.s" --code foo --code-file "$scratch/missing.s"
shows "   0      1     2       2     0  nop   RR" --code-file "$scratch/missing.s" --code nop
while IFS='|' read -r reason args; do
    read -ra a <<<"$args"
    usage_says "$reason" "${a[@]}"
done <<'CASES'
--code needs a value|--code
--code-file needs a value|--code-file
--at needs a value|--at
--at needs a value|--code nop --at
--at, --sweep and --total need --code, --code-file or --prg|--at 5
--at, --sweep and --total need --code, --code-file or --prg|--sweep
--sweep runs from every start; it takes no --at|--sweep --at 5 --code nop
a code runs on a chart's line; it takes no --table or --blocked|--code nop --table
a code runs on a chart's line; it takes no --table or --blocked|--table --code nop
a code runs on a chart's line; it takes no --table or --blocked|--code nop --blocked
a code runs on a chart's line; it takes no --table or --blocked|--code-file - --blocked
unknown option "-x"|--code nop -x
unknown option "--Code"|--Code nop
unknown option "--code=nop"|--code=nop
--at, --sweep and --total need --code, --code-file or --prg|--sweep --sweep
CASES
shows "start,cycles,lost" --sweep --sweep --code nop
refuses 'instruction 1: "-b": an unknown mnemonic' --code nop --code -b

# Odd input: bytes that are not UTF-8, a 128 KiB argument, a 1 MiB line.
refuses 'an unknown character \xff' --code $'lda \xff\xfe'
refuses 'an unknown mnemonic' --code $'\xc3\x28 #1'
# What a diagnostic echoes: C1 controls raw and in UTF-8, broken UTF-8 and a
# backslash, escaped; other UTF-8 as it is.
refuses 'instruction 1: "\x9b31m lda": an unknown mnemonic' --code $'\x9b31m lda'
refuses 'instruction 1: "\xc2\x9b31m lda": an unknown mnemonic' --code $'\xc2\x9b31m lda'
refuses 'instruction 1: "\xe2\x82 x": an unknown mnemonic' --code $'\xe2\x82 x'
refuses 'instruction 1: "a\\b x": an unknown mnemonic' --code 'a\b x'
refuses $'instruction 1: "\u00e9t\u00e9 x": an unknown mnemonic' --code $'\u00e9t\u00e9 x'
# Memory that cannot be had is said, with the status of a code that cannot
# run: a million instructions under a limit of 64 MiB.
head -c 1000000 /dev/zero | tr '\0' '\n' | sed 's/^/nop/' >"$scratch/many.s"
if (ulimit -v 200000 && "$bin" --version) >/dev/null 2>&1; then
    (ulimit -v 65536 && exec "$bin" --code-file "$scratch/many.s") >"$scratch/out" 2>"$scratch/err"
    check_equal "a code too large for the memory" "$? $(cat "$scratch/err")" \
        "255 busgraf: the memory for the code cannot be had"
else
    echo "skipped: a memory limit: the binary cannot start under one (a sanitizer's runtime)"
fi
long=$(printf 'nop;%.0s' {1..32767})
run --code "$long"
check_equal "a 128 KiB argument lists every instruction" "$(wc -l <"$scratch/out")" 32769
head -c 1048576 /dev/zero | tr '\0' 'x' | sed 's/^/lda /' >"$scratch/wide.s"
run --code-file "$scratch/wide.s"
check_equal "a 1 MiB line is one instruction, listed whole" "$status $(sed -n 2p "$scratch/out" | wc -c)" \
    "0 1048620"
{ head -c 1048576 /dev/zero | tr '\0' 'x'; echo ' #1'; } >"$scratch/wide.s"
refuses '"xxxxxxxx' --code-file "$scratch/wide.s"
check "a long text is cut in the diagnostic" eval '[[ $(wc -c <"$scratch/err") -lt 200 ]]'
# The run: the worked example, its bus, and the ends of a run.
run -s 1 --at 50 --run --code-file "$golden/loop.s"
check "the worked run" cmp -s "$golden/run_worked_example.out" "$scratch/out"
run -s 1 --at 50 --run --bus --code-file "$golden/loop.s"
check_equal "the worked bus" "$(grep -E '^(line|0,5|0,6[01],|1,11,)' "$scratch/out" | tr '\n' ' ')" \
    "line,cycle,address,value,access 0,50,c000,a2,R 0,51,c001,03,R 0,52,c002,ca,R 0,53,c003,d0,R \
0,54,c003,d0,R 0,55,c004,,- 0,56,c004,,- 0,57,c004,,- 0,58,c004,,- 0,59,c004,,- 0,60,c004,fd,R \
0,61,c005,8d,R 1,11,d020,00,W "
check_equal "the bus has a row a cycle" "$(wc -l <"$scratch/out")" 32
run -s 1 --at 50 --run --total --code-file "$golden/loop.s"
check_equal "--total: the last lines alone" "$(cat "$scratch/out")" \
    "total: 31 cycles, 5 lost to the VIC; the next instruction starts in line 1, cycle 18
stopped: returned at \$c008"
shows "total: 8 cycles, 0 lost to the VIC; the next instruction starts in line 0, cycle 9" \
    --total --code 'lda #1; inc $d020'
shows "start,cycles,lost" -s 1 --run --sweep --code-file "$golden/loop.s"
shows "50,31,5" -s 1 --run --sweep --code-file "$golden/loop.s"
shows "stopped: after 3 instructions" --run --steps 3 --code 'loop: inc $d020; jmp loop'
shows "stopped: after 1 instruction" --run --steps 1 --code 'nop; nop'
shows "stopped: the limit of 10 cycles" --run --cycles 10 --code 'loop: inc $d020; jmp loop'
shows "stopped: the limit of 1000000 cycles" --run --total --code 'loop: inc $d020; jmp loop'
shows "stopped: trapped at \$c001" --run --code 'nop; jmp *'
shows "stopped: trapped at \$c000" --run --code '- bne -' --registers p=0
shows "stopped: the code ended at \$c001" --run --code 'nop'
shows "stopped: jam at \$c001" --run --code 'nop; jam'
shows "stopped: returned at \$c000" --run --code 'rti'
shows "stopped: returned at \$c005" --run --code 'jsr sub; nop; nop; sub: rts'
shows "   0      1     2       2     0  c000  lda #\$00     00 01 02 80 27  RR" \
    --run --registers 'y=2,p=$a5,x=0x01,s=%10000000' --code 'lda #0'
shows "   0      1     2       2     0  c002  nop          00 00 00 ff 24  RR" \
    --run --entry 49154 --code '.byte 2, 2; nop'
shows "   0      1     2       2     0  c001  nop          00 00 00 ff 24  RR" \
    --run --entry there --code '.byte 2; there nop'
shows "stopped: reached \$c003" --run --entry .there --until back --code '.byte 2; there nop; nop; back nop'
# ACME's !fill without a value puts zeros (a brk runs); !skip leaves a gap.
shows "stopped: the code ended at \$0000" --run --code 'jmp x; x !fill 1'
shows "stopped: the code ended at \$c003" --run --code 'jmp x; x !skip 1'
shows "   0      1     6       6     0  c000  sta (\$fe),y  00 00 00 ff 24  RRRRRW" \
    --run --steps 1 --code 'sta ($fe),y'
shows "   0      7     8       2     0  c005  nop          ea 00 00 ff a4  RR" \
    --run --code 'lda #$ea; sta next; next .byte 2' # code the run writes runs

# A program file: its load address, its SYS line, and a label file.
printf '\x01\x08\x0b\x08\x0a\x00\x9e\x32\x30\x36\x31\x00\x00\x00\xee\x20\xd0\x60' >"$scratch/sys.prg"
shows "   0      1     6       6     0  080d  inc \$d020    00 00 00 ff 24  RRRRWW" --prg "$scratch/sys.prg"
printf '\x00\xc0\xea\xee\x20\xd0\x60' >"$scratch/c000.prg"
shows "   0      1     2       2     0  c000  nop          00 00 00 ff 24  RR" --prg "$scratch/c000.prg"
printf 'al C:c001 .bump\nnot a label\nal c004 done\n' >"$scratch/c000.lbl"
shows "   0      1     6       6     0  c001  inc \$d020    00 00 00 ff 24  RRRRWW" \
    --prg "$scratch/c000.prg" --labels "$scratch/c000.lbl" --entry bump
shows "stopped: returned at \$c004" --prg "$scratch/c000.prg" --labels "$scratch/c000.lbl" --entry .done
printf '\x00' >"$scratch/short.prg"
refuses "short.prg: a program file has two bytes of load address and at least one more" \
    --prg "$scratch/short.prg"
printf '\xff\xff\x01\x02' >"$scratch/long.prg"
refuses "long.prg: the program runs past \$ffff" --prg "$scratch/long.prg"
refuses "--prg $scratch/none.prg: No such file or directory" --prg "$scratch/none.prg"
refuses "--labels $scratch/none.lbl: No such file" --prg "$scratch/c000.prg" --labels "$scratch/none.lbl"
# A name that the source and the label file both have is the source's.
printf 'al C:c002 .x\n' >"$scratch/x.lbl"
shows "stopped: reached \$c001" --run --labels "$scratch/x.lbl" --until x --code 'nop; x: nop; nop; nop'

# The run's errors: of its options, and of a code that only a trace takes.
while IFS='|' read -r args what; do
    read -ra a <<<"$args"
    refuses "$what" "${a[@]//_/ }"
done <<'CASES'
--run --entry nowhere --code nop|--entry nowhere: no address, and no name of the code or its labels
--run --entry $10000 --code nop|--entry $10000: no address
--run --registers a=1,a=2 --code nop|--registers a=1,a=2: not a=V
--run --registers a=256 --code nop|--registers a=256: not a=V
--run --registers q=1 --code nop|--registers q=1: not a=V
--run --registers a= --code nop|--registers a=: not a=V
--run --steps 0 --code nop|--steps 0: not a count from 1 to 1000000000000
--run --cycles 1000000000001 --code nop|--cycles 1000000000001: not a count
--run --steps -1 --code nop|--steps -1: not a count
--run --code .byte_1|the code holds no instruction
--run --code lda_undefined|instruction 1: "lda undefined": "undefined" is not defined
--run --code bne_x_taken|a run decides "taken" and "cross" itself
--run --code irq|an interrupt is no instruction of a run
--run --code bne_far;_far_=_$d000|the branch's target is 4094 bytes away, past -128 to 127
--run --code bne_+|no anonymous label "+" after this
CASES
while IFS='|' read -r reason args; do
    read -ra a <<<"$args"
    usage_says "$reason" "${a[@]}"
done <<'CASES'
--run needs --code or --code-file|--run
a code runs on a chart's line; it takes no --table or --blocked|--run --table --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--entry 1 --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--registers a=1 --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--steps 1 --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--cycles 1 --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--labels x --code nop
--entry, --registers, --steps, --cycles, --labels and --bus need --run or --prg|--bus --code nop
--bus lists every cycle; it takes no --sweep or --total|--run --bus --sweep --code nop
--bus lists every cycle; it takes no --sweep or --total|--run --bus --total --code nop
--total is the listing's last line; it takes no --sweep|--total --sweep --code nop
--prg is the code; it takes no --code or --code-file|--prg x --code nop
--prg is the code; it takes no --code or --code-file|--code nop --prg x
a code runs on a chart's line; it takes no --table or --blocked|--prg x --table
a code runs on a chart's line; it takes no --table or --blocked|--prg x --blocked
--at, --sweep and --total need --code, --code-file or --prg|--total
--entry needs a value|--run --code nop --entry
--prg needs a value|--prg
CASES
finish code
