# shellcheck shell=bash
# Counting for the shell tests, sourced by each: every check passes or fails
# with its reason, and finish prints the closing count and gives the status.
# Each script also gets $scratch, a folder of its own removed on exit.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0
failed=0

pass() { passed=$((passed + 1)); }

fail() {
    failed=$((failed + 1))
    echo "FAIL: $*"
}

# check WHAT COMMAND...: passes when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then pass; else fail "$what"; fi
}

# check_equal WHAT GOT WANT
check_equal() {
    if [[ $2 == "$3" ]]; then pass; else fail "$1: '$2', not '$3'"; fi
}

# run ARGS...: busgraf ($bin, which the script sets) on them, its output in
# $scratch/out and $scratch/err, its status in $status.
run() {
    # shellcheck disable=SC2154
    "$bin" "$@" >"$scratch/out" 2>"$scratch/err"
    # shellcheck disable=SC2034
    status=$?
}

# usage_says REASON ARGS...: the usage text ($golden/usage.out, the folder
# the script sets), and REASON as the line on stderr, which ends by saying
# where the rest of the options are.
usage_says() {
    local reason=$1
    shift
    run "$@"
    # shellcheck disable=SC2154
    if [[ $status -ne 255 ]] || ! cmp -s "$golden/usage.out" "$scratch/out" ||
        [[ $(cat "$scratch/err") != "busgraf: $reason (busgraf --help lists the options)" ]]; then
        fail "busgraf $* should give the usage text and say '$reason': $(head -c 200 "$scratch/err")"
    else
        pass
    fi
}

# shows LINE ARGS...: busgraf ARGS exits 0, says nothing on stderr, and
# prints LINE as one of its lines.
shows() {
    local want=$1
    shift
    run "$@"
    if [[ $status -ne 0 || -s $scratch/err ]] || ! grep -qxF -- "$want" "$scratch/out"; then
        fail "busgraf $* does not show '$want' (status $status): $(head -c 300 "$scratch/err")"
    else
        pass
    fi
}

# refuses WHAT ARGS...: status 255, nothing on stdout, and one line on
# stderr that starts with "busgraf: " and holds WHAT.
refuses() {
    local what=$1
    shift
    run "$@"
    if [[ $status -ne 255 || -s $scratch/out || $(wc -l <"$scratch/err") -ne 1 ]] ||
        [[ $(head -c 9 "$scratch/err") != "busgraf: " ]] || ! grep -qF -- "$what" "$scratch/err"; then
        fail "busgraf $* (status $status) should refuse with '$what': $(head -c 300 "$scratch/err")"
    else
        pass
    fi
}

# finish NAME: the closing line, and the status of the whole script.
finish() {
    echo "$1: $passed passed, $failed failed"
    [[ $failed -eq 0 ]]
}

# make_deb BUILD_DIR CONFIG VERSION: builds the Debian package of the build
# into $scratch/out and sets $deb to it; fails with cpack's log.
make_deb() {
    deb=$scratch/out/busgraf_${3}_$(dpkg --print-architecture).deb
    if ! cpack -G DEB -C "$2" --config "$1/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1; then
        cat "$scratch/log"
        fail "cpack -G DEB"
        return 1
    fi
    check "the package is named busgraf_<version>_<arch>.deb" test -f "$deb"
}

# prints_each FILE: each case of FILE, a line "$ busgraf ARGS" and what
# busgraf ARGS prints after it, every byte, up to the next case, the next
# comment line ("#") or the file's end: the same output, nothing on stderr
# and status 0, within 20 seconds.
prints_each() {
    local line args='' n=0
    while :; do
        IFS= read -r line
        local more=$?
        if [[ -n $args ]] && ((more != 0)) || [[ $line == '$ busgraf '* || $line == '#'* ]]; then
            [[ -n $args ]] && printed_as_said "case $n of $(basename "$1")" "$args"
            args=''
        fi
        ((more == 0)) || break
        if [[ $line == '$ busgraf '* ]]; then
            args=${line#'$ busgraf '}
            n=$((n + 1))
            : >"$scratch/want"
        elif [[ -n $args ]]; then
            printf '%s\n' "$line" >>"$scratch/want"
        fi
    done <"$1"
}

# printed_as_said WHAT ARGS: busgraf ARGS (shell words) prints
# $scratch/want, says nothing on stderr and exits 0, within 20 seconds.
printed_as_said() {
    eval "local a=($2)"
    # shellcheck disable=SC2154
    timeout 20 "$bin" "${a[@]}" >"$scratch/out" 2>"$scratch/err"
    status=$?
    if [[ $status -ne 0 || -s $scratch/err ]] || ! cmp -s "$scratch/want" "$scratch/out"; then
        fail "$1, busgraf $2 (status $status): $(head -c 200 "$scratch/err")"
        diff "$scratch/want" "$scratch/out" | head -n 10
    else
        pass
    fi
}
