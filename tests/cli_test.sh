#!/usr/bin/env bash
# Runs the built busgraf on whole command lines and compares standard output
# byte for byte, the exit status and standard error.
# usage: cli_test.sh BUSGRAF GOLDEN_DIR VERSION
set -u
bin=$1
golden=$2
version=$3
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# expect STATUS GOLDEN ARGS...: the bytes of a golden file, no diagnostics;
# for the usage text, one line on stderr that says what is wrong.
expect() {
    local want_status=$1 want=$golden/$2
    shift 2
    run "$@"
    if [[ $status -ne $want_status ]]; then
        fail "busgraf $* exited $status, not $want_status"
    elif ! cmp -s "$want" "$scratch/out"; then
        fail "busgraf $* differs from $(basename "$want")"
        diff "$want" "$scratch/out" | head -n 10
    elif [[ $want == */usage.out ]]; then
        if [[ $(wc -l <"$scratch/err") -ne 1 || $(head -c 9 "$scratch/err") != "busgraf: " ]]; then
            fail "busgraf $* should say on one line of stderr what is wrong: $(head -c 200 "$scratch/err")"
        else
            pass
        fi
    elif [[ -s $scratch/err ]]; then
        fail "busgraf $* wrote to stderr: $(head -c 200 "$scratch/err")"
    else
        pass
    fi
}

# same "ARGS" "OTHER ARGS": two command lines give the same bytes and status 0.
same() {
    local a b
    read -ra a <<<"$1"
    read -ra b <<<"$2"
    run "${b[@]}"
    cp "$scratch/out" "$scratch/want"
    run "${a[@]}"
    if [[ $status -ne 0 || -s $scratch/err ]] || ! cmp -s "$scratch/want" "$scratch/out"; then
        fail "busgraf $1 is not the same as busgraf $2"
    else
        pass
    fi
}

# settings_line "ARGS" LINE "OTHER ARGS": the settings line is LINE, and the
# rest is the report of the other command line without its settings line:
# bits above sprite 7 show in the settings line alone.
settings_line() {
    local a b chart='NR == 14 && !/^CPU: / { next } 1'
    read -ra a <<<"$1"
    read -ra b <<<"$3"
    run "${b[@]}"
    awk "$chart" "$scratch/out" >"$scratch/want"
    run "${a[@]}"
    if [[ $status -ne 0 || -s $scratch/err || "$(sed -n 14p "$scratch/out")" != "$2" ]] ||
        ! awk "$chart" "$scratch/out" | cmp -s "$scratch/want" -; then
        fail "busgraf $1 should show \"$2\" over the chart of busgraf $3"
    else
        pass
    fi
}

# value_reads VALUE AS: "-s VALUE" gives the report of "-s AS".
value_reads() {
    run -s "$2"
    cp "$scratch/out" "$scratch/want"
    run -s "$1"
    if [[ $status -ne 0 || -s $scratch/err ]] || ! cmp -s "$scratch/want" "$scratch/out"; then
        fail "busgraf -s '$1' does not read as $2"
    else
        pass
    fi
}

expect 0 no_options.out
expect 0 badline_all_sprites.out -b -s 0xff
expect 0 badline.out -b
expect 0 badline.out --badline
expect 0 sprite_0.out -s 1
expect 0 sprite_0.out --sprites 1
expect 0 sprites_256.out -s 256

same "-b -b" "-b"
same "-s 0xff -b" "-b -s 0xff"
same "-s 1 -s 2" "-s 2"
same "-s 3 --sprites 0" ""
same "-s -b" ""
same "-s --Badline" ""
same "-s 08" ""
same "-s abc" ""
same "-s 0377" "-s 255"
same "-s 0XFF" "-s 255"
same "-s +5" "-s 5"

settings_line "-s 0x101" " sprenable=101 " "-s 1"
settings_line "-b -s 8" " badline  sprenable=08 " "-b -s 8"
settings_line "-s 256" " sprenable=100 " ""
settings_line "-s -1" " sprenable=ffffffff " "-s 255"
settings_line "-s 0x1ff" " sprenable=1ff " "-s 255"
settings_line "-s 0xffffffff" " sprenable=7fffffff " "-s 255"
settings_line "-s 99999999999" " sprenable=7fffffff " "-s 255"
settings_line "-s -99999999999" " sprenable=80000000 " ""
settings_line "-s -0x10" " sprenable=fffffff0 " "-s 0xf0"
settings_line "-s %101" " sprenable=05 " "-s 5"

# Odd values: white space, signs without digits, bytes that are not text,
# and numbers far beyond 32 bits.
digits=$(printf '9%.0s' {1..100000})
value_reads " 12 " 12
value_reads "1 2" 1
value_reads $'\t0x10\n' 16
value_reads $'\n\v\f\r -5' -5
value_reads "- 5" 0
value_reads '$ff' 255
value_reads ' -$1' -1
value_reads '$' 0
value_reads '%101' 5
value_reads ' %1' 1
expect 0 badline_all_sprites.out -b -s '$ff'
value_reads "+" 0
value_reads "-" 0
value_reads "0x" 0
value_reads "0b11" 0
value_reads $'\xff\xfe' 0
value_reads "$digits" 2147483647
value_reads "-$digits" -2147483648
value_reads "0x$digits" 2147483647
same "$(printf -- '-b %.0s' {1..100000})" "-b"
expect 255 usage.out $'\xff\xfe'
expect 255 usage.out $'-b\xc3'
expect 255 usage.out "-b "
expect 255 usage.out " -b"

# A bad argument anywhere gives the usage text alone; so does "-s" with no
# value after it.
for bad in -B --Badline -bs -s5 --sprites=5 - -- "" --badl -x; do
    expect 255 usage.out "$bad"
done
expect 255 usage.out -b -x
expect 255 usage.out -x -b
expect 255 usage.out -s
expect 255 usage.out -b --sprites
expect 255 usage.out -s 1 extra
usage_says 'unknown option "-x"' -b -x -y
usage_says '--sprites needs a value' -b --sprites
usage_says '--at, --sweep and --total need --code, --code-file or --prg' --at 5
usage_says '--ascii and --define need --code or --code-file' --define X=1
usage_says '--ascii and --define need --code or --code-file' --prg x.prg --ascii
usage_says "a code runs on a chart's line; it takes no --table or --blocked" --code nop --blocked
usage_says '--model "NTSC": no such model; the models are 6569, 8565, pal, 6567r8, 8562, ntsc, 6567r56a and ntsc-old, in lower case' --model NTSC
usage_says 'unknown option "\x1b[31m\\"' $'\e[31m\\'

# The chip's view: "*" where BA keeps the CPU stopped. Where nothing is
# blocked, the chart is the one without --blocked but for the legend's line.
expect 0 blocked_sprites_0_2.out --blocked -s 5
expect 0 blocked_sprites_0_2.out -s 5 --blocked --blocked
legend_only() {
    run "$@"
    local with=$scratch/with
    cp "$scratch/out" "$with"
    run "${@:2}"
    if [[ $status -ne 0 || -s $scratch/err ]] ||
        ! grep -vx '\*    - CPU blocked cycles' "$with" | cmp -s "$scratch/out" - ||
        [[ $(grep -c '^\*    - CPU blocked cycles$' "$with") -ne 1 ]]; then
        fail "busgraf $* is not busgraf ${*:2} with the legend's line for *"
    else
        pass
    fi
}
legend_only --blocked -s 0xff
legend_only --blocked -b
legend_only --blocked
legend_only --blocked -s 0x88
run --blocked -s 0x14
check_equal "--blocked -s 0x14 blocks cycles 1 and 2" "$(sed -n 5p "$scratch/out" | cut -c 1-10)" \
    "  | * *   "

# reads "ARGS" WHAT: the command line gives the help, the version, the usage
# text, or the chart of other arguments.
reads() {
    local a
    read -ra a <<<"$1"
    run "${a[@]}"
    local got
    case $2 in
        help) got=$([[ $status -eq 0 && $(cat "$scratch/out") == "$help" ]] && echo help) ;;
        version) got=$([[ $status -eq 0 && $(cat "$scratch/out") == "busgraf $version" ]] &&
            echo version) ;;
        usage) got=$([[ $status -eq 255 ]] && cmp -s "$golden/usage.out" "$scratch/out" &&
            echo usage) ;;
        *)
            cp "$scratch/out" "$scratch/first"
            local b
            read -ra b <<<"$2"
            run "${b[@]}"
            got=$(cmp -s "$scratch/first" "$scratch/out" && echo "$2")
            ;;
    esac
    check_equal "busgraf $1" "$got" "$2"
}
# The NTSC chips: --model takes the next argument as its name, exactly; the
# last one wins, and any name of the 6569 gives the charts without it.
expect 0 6567r8_badline_all_sprites.out --model 6567r8 -b -s 0xff
expect 0 6567r8_badline_all_sprites.out -b --model ntsc -s 0xff
expect 0 6567r8_badline_all_sprites.out --model pal -b -s 0xff --model 8562
expect 0 6567r56a_blocked_sprites_2_4.out --model 6567r56a -s 0x14 --blocked
expect 0 6567r56a_blocked_sprites_2_4.out --blocked --model ntsc-old -s 20
for name in 6569 8565 pal; do
    expect 0 no_options.out --model "$name"
    expect 0 badline_all_sprites.out -b --model "$name" -s 0xff
    expect 0 blocked_sprites_0_2.out --blocked -s 5 --model "$name"
done
expect 0 badline_all_sprites.out --model ntsc-old --model 6569 -b -s 0xff
for bad in "--model" "--model NTSC" "--model Pal" "--model 6567R8" "--model 6567" "--model=ntsc" \
    "--Model ntsc" "--model -b" "--model --help" "-b --model" "--model ntsc --model x"; do
    read -ra a <<<"$bad"
    expect 255 usage.out "${a[@]}"
done
expect 255 usage.out --model ""
expect 255 usage.out --model " ntsc"
reads "-s --model -b" "-b"
run --model ntsc
check_equal "the settings line of --model ntsc" "$(sed -n 14p "$scratch/out")" " model=6567r8 "
check_equal "the total of --model ntsc" "$(sed -n 17p "$scratch/out")" "     65"
run --model ntsc-old -b
check_equal "the settings line of --model ntsc-old -b" "$(sed -n 14p "$scratch/out")" \
    " badline  model=6567r56a "

# --table: every setting as CSV, in order; -b or -s with it is a usage error.
run --table
check_equal "--table status" "$status" 0
check_equal "--table header" "$(head -n 2 "$scratch/out" | tr '\n' ' ')" \
    "badline,sprites,cpu,write,third,vic,blocked 0,0,63,0,0,0,0 "
check_equal "--table size" "$(wc -c <"$scratch/out")" 8664
check_equal "--table last line" "$(tail -n 1 "$scratch/out")" "1,255,1,5,1,56,0"
run --table --blocked
check_equal "--table --blocked last line" "$(tail -n 1 "$scratch/out")" "1,255,1,3,0,56,3"
check_equal "--table --blocked, sprites 0 and 2" "$(grep '^0,5,' "$scratch/out")" "0,5,54,2,1,4,2"
run --table --model ntsc
check_equal "--table --model ntsc last line" "$(tail -n 1 "$scratch/out")" "1,255,3,5,1,56,0"
check_equal "--table --model ntsc lines" "$(wc -l <"$scratch/out")" 513
check_equal "--table --model ntsc-old --blocked, sprites 2 and 4" \
    "$("$bin" --table --model ntsc-old --blocked | grep '^0,20,')" "0,20,55,2,1,4,2"
for args in "--table -b" "--table --badline" "-s 1 --table" "--table --sprites 0" "-b --table -x"; do
    read -ra a <<<"$args"
    expect 255 usage.out "${a[@]}"
done

# --help and --version, read as options, end the reading where they stand.
run --help
check "--help exits 0 with the help on stdout alone" eval \
    '[[ $status -eq 0 && ! -s $scratch/err ]] && head -n 1 "$scratch/out" | grep -q "^usage: busgraf "'
for option in -b --badline -s --sprites --blocked --model --table --code --code-file --at --sweep \
    --total --run --prg --labels --entry --registers --steps --cycles --bus --frame --line --vic \
    --until --kernal --rom --cia --dump --names --show --lines --picture --ascii --define --help \
    --version; do
    check "--help names $option" grep -q -- "$option\b" "$scratch/out"
done
help=$(cat "$scratch/out")
run --version
check_equal "--version" "$status $(cat "$scratch/out")" "0 busgraf $version"
check_equal "--version stderr" "$(cat "$scratch/err")" ""

reads "--help" help
reads "-b --help -x" help
reads "--help --version" help
reads "--version --help" version
reads "--table -b --version" version
reads "-x --help" usage
reads "--Help" usage
reads "--version=1" usage
reads "-s --help" "-s 0"
reads "-s --blocked" "-s 0"
reads "-s --table -b" "-b"
reads "--blocked -s 3 -b --blocked" "-b -s 3 --blocked"

finish cli
