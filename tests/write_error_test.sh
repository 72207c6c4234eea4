#!/usr/bin/env bash
# A write that fails is said on standard error and in the exit status: 1,
# or 255 for the usage text, with the line "busgraf: write error: REASON"
# (after the usage error's own line).
# A full disk is /dev/full; without one the test is skipped.
# usage: write_error_test.sh BUSGRAF
set -u
bin=$1
[[ -c /dev/full ]] || { echo "skipped: there is no /dev/full"; exit 77; }
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

# write_error STATUS REASON REDIRECTION ARGS...
write_error() {
    local want_status=$1 reason=$2 redirect=$3
    shift 3
    case $redirect in
        full) "$bin" "$@" >/dev/full 2>"$scratch/err" ;;
        closed) "$bin" "$@" >&- 2>"$scratch/err" ;;
    esac
    local status=$?
    local want="busgraf: write error: $reason"
    if [[ $status -ne $want_status || "$(tail -n 1 "$scratch/err")" != "$want" ]]; then
        fail "busgraf $* >$redirect: status $status, stderr '$(cat "$scratch/err")'"
    else
        pass
    fi
}

write_error 1 "No space left on device" full
write_error 1 "No space left on device" full --table
write_error 1 "No space left on device" full --help
write_error 1 "No space left on device" full --version
write_error 1 "No space left on device" full -b -s 0xff
write_error 1 "Bad file descriptor" closed
write_error 255 "No space left on device" full -x
# The usage error's own line comes first, then the write error.
"$bin" -x >/dev/full 2>"$scratch/err"
check_equal "a usage error into a full disk" "$? $(tr '\n' '|' <"$scratch/err")" \
    '255 busgraf: unknown option "-x" (busgraf --help lists the options)|busgraf: write error: No space left on device|'
finish write_error
