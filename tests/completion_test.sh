#!/usr/bin/env bash
# Sources the bash completion and checks what it offers after each line.
# usage: completion_test.sh COMPLETION_FILE
set -u
# shellcheck source=/dev/null
source "$1"
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# offers "COMMAND LINE" "WANT": completing the last word of the line (an
# empty one when the line ends in a blank) offers the words of WANT.
offers() {
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _busgraf busgraf "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    check_equal "'$1' offers" "${COMPREPLY[*]}" "$2"
}

all="-b --badline -s --sprites --blocked --model --table --code --code-file --at --sweep --total --run --prg --labels --entry --registers --steps --cycles --bus --frame --line --vic --until --kernal --rom --cia --dump --names --show --lines --picture --ascii --define --help --version"
check_equal "the completion for busgraf" "$(complete -p busgraf)" "complete -F _busgraf busgraf"
offers "busgraf " "$all"
offers "busgraf -" "$all"
offers "busgraf --" "--badline --sprites --blocked --model --table --code --code-file --at --sweep --total --run --prg --labels --entry --registers --steps --cycles --bus --frame --line --vic --until --kernal --rom --cia --dump --names --show --lines --picture --ascii --define --help --version"
offers "busgraf --b" "--badline --blocked --bus"
offers "busgraf --t" "--table --total"
offers "busgraf -s --t" ""
offers "busgraf -b " "$all"
offers "busgraf -s " ""
offers "busgraf --sprites " ""
offers "busgraf -s 0x" ""
offers "busgraf -s 12 " "$all"
offers "busgraf -s -s " "$all"
offers "busgraf -b -s 255 --s" "--sprites --sweep --steps --show"
offers "busgraf -x" ""
offers "busgraf --model " "6569 8565 pal 6567r8 8562 ntsc 6567r56a ntsc-old"
offers "busgraf --model n" "ntsc ntsc-old"
offers "busgraf --model 65" "6569 6567r8 6567r56a"
offers "busgraf --model ntsc " "$all"
offers "busgraf -s --model " "$all"
offers "busgraf --model -s " "$all"
offers "busgraf --c" "--code --code-file --cycles --cia"
offers "busgraf --code " ""
offers "busgraf --code nop " "$all"
offers "busgraf --at " ""
offers "busgraf --at 5 --s" "--sprites --sweep --steps --show"
offers "busgraf --code --at " "$all"
mkdir -p "$scratch/src"
touch "$scratch/src/raster.s" "$scratch/src/irq.s"
offers "busgraf --code-file $scratch/src/r" "$scratch/src/raster.s"
offers "busgraf --code-file $scratch/src/raster.s " "$all"
offers "busgraf --prg $scratch/src/i" "$scratch/src/irq.s"
offers "busgraf --run --labels $scratch/src/r" "$scratch/src/raster.s"
offers "busgraf --run --entry " ""
offers "busgraf --run --registers " ""
offers "busgraf --run --steps 5 --s" "--sprites --sweep --steps --show"
offers "busgraf --run --frame --line " ""
offers "busgraf --run --frame --vic " ""
offers "busgraf --run --until " ""
offers "busgraf --code nop --define " ""
offers "busgraf --run --frame --line 5 --f" "--frame"
offers "busgraf --run --frame --cia " "old new"
offers "busgraf --run --frame --cia n" "new"
offers "busgraf --run --frame --rom " "kernal= basic= chargen="
offers "busgraf --run --frame --rom k" "kernal="
# bash splits NAME=FILE at "=": the file after it.
offers "busgraf --run --frame --rom kernal = $scratch/src/r" "$scratch/src/raster.s"
offers "busgraf --run --frame --rom kernal = $scratch/src/raster.s " "$all"
offers "busgraf --run --frame --code nop --define X = 1 " "$all"
offers "busgraf --run --dump " ""
offers "busgraf --run --show " ""
offers "busgraf --run --frame --picture $scratch/src/r" "$scratch/src/raster.s"
offers "busgraf --run --frame --lines --n" "--names"
offers "busgraf --run --frame --p" "--prg --picture"
finish completion
