#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and
# runs the binary unpacked from it.
# usage: package_test.sh BUILD_DIR GOLDEN_DIR VERSION CONFIG
set -u
build=$1
golden=$2
version=$3
config=$4
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

make_deb "$build" "$config" "$version" || exit 1

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for f in ./usr/bin/busgraf ./usr/share/man/man1/busgraf.1.gz \
    ./usr/share/bash-completion/completions/busgraf ./usr/share/doc/busgraf/copyright \
    ./usr/share/doc/busgraf/changelog.gz; do
    check "the package holds $f" eval 'grep -qx "$f" "$scratch/contents"'
done
check "no uncompressed manual page" eval '! grep -q "man1/busgraf.1$" "$scratch/contents"'

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is busgraf" eval '[[ $(field Package) == busgraf ]]'
check "Version is $version" eval '[[ $(field Version) == "$version" ]]'
check "Maintainer is set" eval '[[ $(field Maintainer) == *@* ]]'
check "no Homepage where there is none" eval '[[ -z $(field Homepage) ]]'
check "Description is set" eval '[[ $(field Description) == *VIC* ]]'
check "Depends comes from dpkg-shlibdeps" eval '[[ $(field Depends) == *libc6* ]]'
check "Depends names no C++ runtime" eval '[[ $(field Depends) != *libstdc++* ]]'

dpkg-deb -x "$deb" "$scratch/root"
prints_report() {
    "$scratch/root/usr/bin/busgraf" -b -s 0xff | cmp -s "$golden/badline_all_sprites.out" -
}
check "the unpacked binary prints the report" prints_report
check "the unpacked manual page names the version" eval \
    'gzip -dc "$scratch/root/usr/share/man/man1/busgraf.1.gz" | grep -m1 "^\.TH" | grep -q "busgraf $version"'

finish package
