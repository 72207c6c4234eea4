#!/usr/bin/env bash
# Debian's package checker finds no error and no warning in the package.
# usage: lintian_test.sh BUILD_DIR VERSION CONFIG
set -u
build=$1
version=$2
config=$3
for tool in lintian cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

make_deb "$build" "$config" "$version" || exit 1
# lintian says it runs as root on stderr; the tags come on stdout.
lintian --fail-on error,warning "$deb" >"$scratch/tags" 2>"$scratch/err"
status=$?
cat "$scratch/tags"
check_equal "lintian's status" "$status" 0
check_equal "lintian's errors and warnings" "$(grep -c '^[EW]:' "$scratch/tags")" 0
finish lintian
