#!/usr/bin/env bash
# Installs the build under a scratch prefix and runs what was installed.
# usage: install_test.sh BUILD_DIR GOLDEN_DIR CONFIG
set -u
build=$1
golden=$2
config=$3
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"
prefix=$scratch/prefix

check "cmake --install" cmake --install "$build" --config "$config" --prefix "$prefix"
for f in bin/busgraf share/man/man1/busgraf.1 share/bash-completion/completions/busgraf; do
    check "$f is installed" test -f "$prefix/$f"
done
check "bin/busgraf can be run" test -x "$prefix/bin/busgraf"
prints_report() { "$prefix/bin/busgraf" -b -s 0xff | cmp -s "$golden/badline_all_sprites.out" -; }
check "the installed busgraf prints the report" prints_report
finish install
