# bash completion for busgraf: its options, the model names after --model,
# the chips after --cia, the ROMs' names and then file names after --rom,
# file names after --code-file, --prg, --labels and --picture, and nothing
# where a sprite value, a code, a cycle, an entry or end, registers, a
# count, a raster line, the VIC's registers, a name's definition, a range
# of memory or a window of the listing are due.

_busgraf() {
    local i due=
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ -n $due ]]; then
            due=
        elif [[ ${COMP_WORDS[i]} == = ]]; then
            ((i++)) # the rest of a NAME=VALUE, which bash splits at "="
        else
            case ${COMP_WORDS[i]} in
                -s | --sprites | --code | --at | --entry | --registers | --steps | --cycles | \
                    --line | --vic | --until | --define | --dump | --show)
                    due=value ;;
                --model) due=model ;;
                --cia) due=cia ;;
                --rom) due=rom ;;
                --code-file | --prg | --labels | --picture) due=path ;;
            esac
        fi
    done
    # --rom NAME=FILE: bash has split it at "=", the file after it.
    if ((COMP_CWORD >= 3)) && [[ ${COMP_WORDS[COMP_CWORD - 1]} == = &&
        ${COMP_WORDS[COMP_CWORD - 3]} == --rom ]]; then
        due=path
    fi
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
        cia) words=$'old\nnew' ;;
        rom)
            words=$'kernal=\nbasic=\nchargen='
            compopt -o nospace 2>/dev/null
            ;;
        *) words=$'-b\n--badline\n-s\n--sprites\n--blocked\n--model\n--table\n--code\n--code-file\n--at\n--sweep\n--total\n--run\n--prg\n--labels\n--entry\n--registers\n--steps\n--cycles\n--bus\n--frame\n--line\n--vic\n--until\n--kernal\n--rom\n--cia\n--dump\n--names\n--show\n--lines\n--picture\n--ascii\n--define\n--help\n--version' ;;
    esac
    mapfile -t COMPREPLY < <(IFS=$'\n' compgen -W "$words" -- "${COMP_WORDS[COMP_CWORD]}")
}

complete -F _busgraf busgraf
