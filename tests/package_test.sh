#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and
# runs the binary unpacked from it.
# usage: package_test.sh BUILD_DIR GOLDEN_DIR VERSION
set -u
build=$1
golden=$2
version=$3
for tool in cpack dpkg-deb dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed"; exit 77; }
done
# shellcheck source=tests/testlib.sh
source "$(dirname "$0")/testlib.sh"

if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/log" 2>&1; then
    cat "$scratch/log"
    echo "FAIL: cpack -G DEB"
    exit 1
fi
deb=$scratch/out/busgraf_${version}_$(dpkg --print-architecture).deb
check "the package is named busgraf_<version>_<arch>.deb" eval '[[ -f $deb ]]'
[[ -f $deb ]] || exit 1

dpkg-deb -c "$deb" | awk '{print $6}' >"$scratch/contents"
for f in ./usr/bin/busgraf ./usr/share/man/man1/busgraf.1.gz \
    ./usr/share/bash-completion/completions/busgraf; do
    check "the package holds $f" eval 'grep -qx "$f" "$scratch/contents"'
done
check "no uncompressed manual page" eval '! grep -q "man1/busgraf.1$" "$scratch/contents"'

field() { dpkg-deb -f "$deb" "$1"; }
check "Package is busgraf" eval '[[ $(field Package) == busgraf ]]'
check "Version is $version" eval '[[ $(field Version) == "$version" ]]'
check "Maintainer is set" eval '[[ $(field Maintainer) == *@* ]]'
check "Homepage is set" eval '[[ $(field Homepage) == http* ]]'
check "Description is set" eval '[[ $(field Description) == *VIC* ]]'
check "Depends comes from dpkg-shlibdeps" eval '[[ $(field Depends) == *libc6* ]]'
check "Depends names no C++ runtime" eval '[[ $(field Depends) != *libstdc++* ]]'

dpkg-deb -x "$deb" "$scratch/root"
check "the unpacked binary prints the report" eval \
    '"$scratch/root/usr/bin/busgraf" -b -s 0xff | cmp -s "$golden/badline_all_sprites.out" -'
check "the unpacked manual page names the version" eval \
    'gzip -dc "$scratch/root/usr/share/man/man1/busgraf.1.gz" | head -n 1 | grep -q "busgraf $version"'

finish package
