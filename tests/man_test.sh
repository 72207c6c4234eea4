#!/usr/bin/env bash
# Lints the built manual page: mandoc must have nothing to say about it, and
# its title line must carry the project's version.
# usage: man_test.sh PAGE VERSION
set -u
page=$1
version=$2
command -v mandoc >/dev/null || { echo "mandoc is not installed"; exit 77; }
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"
check_equal "mandoc -Tlint -Wwarning" "$(mandoc -Tlint -Wwarning "$page" 2>&1)" ""
title() { grep -m1 "^\.TH" "$page" | grep -q "^\.TH BUSGRAF 1 [0-9-]* \"busgraf $version\""; }
check "the title line names busgraf $version" title
finish man
