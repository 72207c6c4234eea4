#!/usr/bin/env bash
# Lints the built manual page: mandoc must have nothing to say about it, and
# its title line must carry the project's version.
# usage: man_test.sh PAGE VERSION
set -u
page=$1
version=$2
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
lint=$(mandoc -Tlint -Wwarning "$page" 2>&1)
if [[ -n $lint ]]; then
    echo "FAIL: mandoc -Tlint -Wwarning:"
    echo "$lint"
    exit 1
fi
if ! head -n 1 "$page" | grep -q "^\.TH BUSGRAF 1 [0-9-]* \"busgraf $version\""; then
    echo "FAIL: the title line does not name busgraf $version: $(head -n 1 "$page")"
    exit 1
fi
echo "man: 2 passed, 0 failed"
