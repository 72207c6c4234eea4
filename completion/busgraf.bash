# bash completion for busgraf: its options, the model names after --model,
# and nothing where a sprite value is due.

_busgraf() {
    local i due=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -n $due ]]; then
            due=
        elif [[ ${COMP_WORDS[i]} == -s || ${COMP_WORDS[i]} == --sprites ]]; then
            due=value
        elif [[ ${COMP_WORDS[i]} == --model ]]; then
            due=model
        fi
    done
    COMPREPLY=()
    local words
    case $due in
        value) return 0 ;;
        model) words=$'6569\n8565\npal\n6567r8\n8562\nntsc\n6567r56a\nntsc-old' ;;
        *) words=$'-b\n--badline\n-s\n--sprites\n--blocked\n--model\n--table\n--help\n--version' ;;
    esac
    mapfile -t COMPREPLY < <(IFS=$'\n' compgen -W "$words" -- "${COMP_WORDS[COMP_CWORD]}")
}

complete -F _busgraf busgraf
