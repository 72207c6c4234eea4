# bash completion for busgraf: its options, the model names after --model,
# file names after --code-file, --prg and --labels, and nothing where a
# sprite value, a code, a cycle, an entry or end, registers, a count, a
# raster line, the VIC's registers or a name's definition are due.

_busgraf() {
    local i due=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -n $due ]]; then
            due=
        else
            case ${COMP_WORDS[i]} in
                -s | --sprites | --code | --at | --entry | --registers | --steps | --cycles | \
                    --line | --vic | --until | --define)
                    due=value ;;
                --model) due=model ;;
                --code-file | --prg | --labels) due=path ;;
            esac
        fi
    done
    COMPREPLY=()
    local words
    case $due in
        value) return 0 ;;
        path)
            mapfile -t COMPREPLY < <(compgen -f -- "${COMP_WORDS[COMP_CWORD]}")
            compopt -o filenames 2>/dev/null
            return 0
            ;;
        model) words=$'6569\n8565\npal\n6567r8\n8562\nntsc\n6567r56a\nntsc-old' ;;
        *) words=$'-b\n--badline\n-s\n--sprites\n--blocked\n--model\n--table\n--code\n--code-file\n--at\n--sweep\n--total\n--run\n--prg\n--labels\n--entry\n--registers\n--steps\n--cycles\n--bus\n--frame\n--line\n--vic\n--until\n--ascii\n--define\n--help\n--version' ;;
    esac
    mapfile -t COMPREPLY < <(IFS=$'\n' compgen -W "$words" -- "${COMP_WORDS[COMP_CWORD]}")
}

complete -F _busgraf busgraf
