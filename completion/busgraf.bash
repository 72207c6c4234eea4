# bash completion for busgraf: its options, and nothing where a sprite value
# is due.

_busgraf() {
    local i value_due=0
    for ((i = 1; i < COMP_CWORD; i++)); do
        if ((value_due)); then
            value_due=0
        elif [[ ${COMP_WORDS[i]} == -s || ${COMP_WORDS[i]} == --sprites ]]; then
            value_due=1
        fi
    done
    COMPREPLY=()
    ((value_due)) && return 0
    local options
    options=$'-b\n--badline\n-s\n--sprites\n--blocked\n--table\n--help\n--version'
    mapfile -t COMPREPLY < <(IFS=$'\n' compgen -W "$options" -- "${COMP_WORDS[COMP_CWORD]}")
}

complete -F _busgraf busgraf
