#!/usr/bin/env bash
# Installs the build under a scratch prefix and runs what was installed.
# usage: install_test.sh BUILD_DIR GOLDEN_DIR
set -u
build=$1
golden=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
if ! cmake --install "$build" --prefix "$prefix" >/dev/null; then
    echo "FAIL: cmake --install"
    exit 1
fi
failed=0
for f in bin/busgraf share/man/man1/busgraf.1 share/bash-completion/completions/busgraf; do
    [[ -f $prefix/$f ]] || { echo "FAIL: $f is not installed"; failed=$((failed + 1)); }
done
[[ -x $prefix/bin/busgraf ]] || { echo "FAIL: bin/busgraf cannot be run"; failed=$((failed + 1)); }
if ! "$prefix/bin/busgraf" -b -s 0xff | cmp -s "$golden/badline_all_sprites.out" -; then
    echo "FAIL: the installed busgraf prints another report"
    failed=$((failed + 1))
fi
echo "install: $((5 - failed)) passed, $failed failed"
[[ $failed -eq 0 ]]
