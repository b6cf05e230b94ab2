#!/usr/bin/env bash
# reproducible.sh SOURCE_DIR WORK_DIR: PalvexCF.exe comes out byte for byte
# the same from the same sources, wherever they lie and are built.
#
# Copies the sources twice (the files git lists in SOURCE_DIR, tracked and
# untracked but not ignored, as they are now) to two paths of different
# lengths under WORK_DIR, cross-builds only PalvexCF in a build directory
# beside each, and compares the two exes. On a difference it prints where the
# headers differ. WORK_DIR is emptied first and kept afterwards.
set -euo pipefail
source_dir=$(realpath "${1:?usage: reproducible.sh SOURCE_DIR WORK_DIR}")
work=$(realpath -m "${2:?usage: reproducible.sh SOURCE_DIR WORK_DIR}")

rm -rf "$work"
mkdir -p "$work"

# Copies what git lists in SOURCE_DIR, skipping files deleted from the tree.
copy_sources() {
    local target=$1
    mkdir -p "$target"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -f $source_dir/$file ]] && printf '%s\0' "$file"
        done |
        tar -C "$source_dir" --null -T - -cf - | tar -C "$target" -xf -
}

build() { # source, build directory
    cmake -S "$1" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$1/cmake/mingw-w64-i686.cmake" \
        >"$2.log" 2>&1 &&
        cmake --build "$2" --target PalvexCF >>"$2.log" 2>&1 ||
        { echo "FAIL build in $2:"; tail -n 30 "$2.log"; exit 1; }
}

first_source=$work/a/src
second_source=$work/second-copy/sources/palvexcf
first_build=$work/a/out
second_build=$work/second-copy/build/windows-release

copy_sources "$first_source"
copy_sources "$second_source"
mkdir -p "$(dirname "$second_build")"
build "$first_source" "$first_build"
build "$second_source" "$second_build"

first=$first_build/PalvexCF.exe
second=$second_build/PalvexCF.exe
sha256sum "$first" "$second"
if cmp -s "$first" "$second"; then
    echo "PASS the two builds are byte-identical ($(stat -c %s "$first") bytes)"
    exit 0
fi
echo "FAIL the two builds differ:"
cmp -l "$first" "$second" | head -n 20 || true
headers() { i686-w64-mingw32-objdump -p -h "$1" | tail -n +3; } # without the file's name
diff <(headers "$first") <(headers "$second") | head -n 40 || true
exit 1
