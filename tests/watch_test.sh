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

finish watch
