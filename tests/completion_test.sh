#!/usr/bin/env bash
# Sources the bash completion and checks what it offers after each line.
# usage: completion_test.sh COMPLETION_FILE
set -u
# shellcheck source=/dev/null
source "$1"
passed=0
failed=0

# offers "COMMAND LINE" "WANT": completing the last word of the line (an
# empty one when the line ends in a blank) offers the words of WANT.
offers() {
    read -ra COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMPREPLY=()
    _busgraf busgraf "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got="${COMPREPLY[*]}"
    if [[ $got == "$2" ]]; then
        passed=$((passed + 1))
    else
        failed=$((failed + 1))
        echo "FAIL: '$1' offers '$got', not '$2'"
    fi
}

if [[ $(complete -p busgraf) != "complete -F _busgraf busgraf" ]]; then
    failed=$((failed + 1))
    echo "FAIL: the completion is not registered for busgraf"
fi
offers "busgraf " "-b --badline -s --sprites"
offers "busgraf -" "-b --badline -s --sprites"
offers "busgraf --" "--badline --sprites"
offers "busgraf --b" "--badline"
offers "busgraf -b " "-b --badline -s --sprites"
offers "busgraf -s " ""
offers "busgraf --sprites " ""
offers "busgraf -s 0x" ""
offers "busgraf -s 12 " "-b --badline -s --sprites"
offers "busgraf -s -s " "-b --badline -s --sprites"
offers "busgraf -b -s 255 --s" "--sprites"
offers "busgraf -x" ""
echo "completion: $passed passed, $failed failed"
[[ $failed -eq 0 ]]
