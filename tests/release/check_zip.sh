#!/usr/bin/env bash
# check_zip.sh SOURCE WORK: scripts/release, run as typed in a fresh clone of
# SOURCE's committed files, gives what a player downloads and what a maintainer
# publishes: dist/PalvexCF-BUILD.zip, BUILD the build's identity (the CMake
# project version, the commit's first 10 hex digits, and "-untagged" unless the
# commit is tagged vVERSION), holding exactly PalvexCF.exe, its SHA-256 and
# 使用说明.txt (the README's player notes as plain text naming the zip as it is,
# check_notes.py), its name readable as GBK and as UTF-8; the zip's own .sha256;
# BUILDINFO.txt with the build, the commit and the cross toolchain's versions;
# and the zip's SHA-256 as the last line printed.
set -uo pipefail
here=$(dirname "$(realpath "$0")")
source_dir=$(realpath "${1:?usage: check_zip.sh SOURCE WORK}")
work=$(realpath -m "${2:?usage: check_zip.sh SOURCE WORK}")
rm -rf "$work"
mkdir -p "$work"
clone=$work/clone
git clone -q "$source_dir" "$clone" || { echo "FAIL git clone $source_dir"; exit 1; }
cd "$clone" || exit 1

./scripts/release >"$work/release.out" 2>&1
rc=$?
tail -n 5 "$work/release.out"
[[ $rc -eq 0 ]] || { echo "FAIL scripts/release exited $rc"; cat "$work/release.out"; exit 1; }

failures=0
check() {
    local what=$1
    shift
    if "$@"; then echo "PASS $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

version=$(sed -n 's/^project(PalvexCF VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
commit=$(git rev-parse HEAD)
build=$version-${commit:0:10}
[[ $(git rev-parse -q --verify "refs/tags/v$version^{commit}") == "$commit" ]] || build=$build-untagged
zip=dist/PalvexCF-$build.zip
check "the zip is named by the build $build" test -s "$zip"
check "dist/ holds only that build's zip" \
    bash -c '[[ $(ls dist | tr "\n" " ") == "BUILDINFO.txt $1 $1.sha256 " ]]' _ "$(basename "$zip")"
[[ -s $zip ]] || exit 1
check "the zip's .sha256 matches it" bash -c 'cd dist && sha256sum --quiet -c "$1.sha256"' _ \
    "$(basename "$zip")"
zip_hash=$(sha256sum "$zip" | cut -d' ' -f1)
check "the zip's SHA-256 is the last line printed" \
    bash -c '[[ $(tail -n 1 "$1") == *"$2" ]]' _ "$work/release.out" "$zip_hash"

unpacked=$work/unpacked
mkdir -p "$unpacked"
check "unzip reads the zip without error" unzip -q "$zip" -d "$unpacked"
check "the zip holds exactly the exe, its SHA-256 and 使用说明.txt" \
    bash -c '[[ $(cd "$1" && ls | sort | tr "\n" " ") == "PalvexCF.exe PalvexCF.exe.sha256 使用说明.txt " ]]' \
    _ "$unpacked"
check "the exe's SHA-256 in the zip matches it" \
    bash -c 'cd "$1" && sha256sum --quiet -c PalvexCF.exe.sha256' _ "$unpacked"
# Explorer's zip folder on a Chinese Windows reads names in GBK.
check "the notes' name is GBK in the zip's header" \
    python3 -c 'import sys, zipfile
names = [i.orig_filename.encode("cp437") for i in zipfile.ZipFile(sys.argv[1]).infolist()]
sys.exit("使用说明.txt".encode("gbk") not in names)' "$zip"

# As Notepad shows it: read from the zip as it is stored, every fault named by
# its line.
check "使用说明.txt is plain text, UTF-8 with its BOM, CRLF, naming $(basename "$zip")" \
    python3 "$here/check_notes.py" "$zip" "$version" "$(basename "$zip")"
notes=$unpacked/使用说明.txt
for text in "先开本工具" "Press F9 briefly" "certutil" "Run as administrator" "SmartScreen"; do
    check "使用说明.txt says \"$text\"" grep -qF "$text" "$notes"
done

check "BUILDINFO.txt names the commit" grep -qx "commit $commit" dist/BUILDINFO.txt
check "BUILDINFO.txt names the build and the zip" \
    bash -c 'grep -qx "build $1" "$3" && grep -qx "zip $2" "$3"' _ "$build" "$(basename "$zip")" \
    dist/BUILDINFO.txt
check "BUILDINFO.txt gives the cross compiler's and binutils' versions" \
    bash -c 'grep -q "^g++-mingw-w64-i686-win32 [0-9]" "$1" && grep -q "^binutils-mingw-w64-i686 [0-9]" "$1"' \
    _ dist/BUILDINFO.txt
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
