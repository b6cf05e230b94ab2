#!/usr/bin/env bash
# reproducible.sh SOURCE_DIR WORK_DIR: scripts/release gives the same files,
# byte for byte, from the same commit wherever and whenever it runs: the exe,
# the zip, the zip's .sha256 and BUILDINFO.txt.
#
# Copies the sources twice (the files git lists in SOURCE_DIR, tracked and
# untracked but not ignored, as they are now) to two paths of different lengths
# under WORK_DIR, and commits each copy alike (one author, SOURCE_DIR's commit
# time), so that both hold one commit, tagged vVERSION. Then runs scripts/release
# in each, as unlike as two maintainers' machines: another umask, time zone and
# locale, the copies' files dated years apart, and the second run later by the
# wall clock than the first. It compares the two dist/ folders
# file by file, and checks that a tagged commit's zip is named
# PalvexCF-VERSION-COMMIT.zip (check_zip.sh sees the untagged name). On a
# difference it prints where the exes' headers or the zips' entries differ.
# WORK_DIR is emptied first and kept afterwards.
set -euo pipefail
source_dir=$(realpath "${1:?usage: reproducible.sh SOURCE_DIR WORK_DIR}")
work=$(realpath -m "${2:?usage: reproducible.sh SOURCE_DIR WORK_DIR}")

rm -rf "$work"
mkdir -p "$work"
version=$(sed -n 's/^project(PalvexCF VERSION \([0-9.]*\) .*/\1/p' "$source_dir/CMakeLists.txt")
commit_time=$(git -C "$source_dir" show -s --format=%ct HEAD)

# Copies what git lists in SOURCE_DIR, skipping files deleted from the tree,
# and commits it as one commit tagged vVERSION, the same in every copy.
copy_sources() { # target, the date given to its files
    local target=$1
    mkdir -p "$target"
    git -C "$source_dir" ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do
            [[ -f $source_dir/$file ]] && printf '%s\0' "$file"
        done |
        tar -C "$source_dir" --null -T - -cf - | tar -C "$target" -xf -
    find "$target" -exec touch -h -d "$2" {} +
    git -C "$target" init -q
    git -C "$target" add -A
    GIT_AUTHOR_NAME=PalvexCF GIT_AUTHOR_EMAIL=palvexcf@localhost GIT_AUTHOR_DATE="@$commit_time +0000" \
        GIT_COMMITTER_NAME=PalvexCF GIT_COMMITTER_EMAIL=palvexcf@localhost \
        GIT_COMMITTER_DATE="@$commit_time +0000" \
        git -C "$target" -c commit.gpgsign=false commit -q -m "PalvexCF $version"
    git -C "$target" tag "v$version"
}

release() { # checkout, umask, time zone, locale
    (cd "$1" && umask "$2" && TZ=$3 LC_ALL=$4 ./scripts/release >"$1.log" 2>&1) ||
        { echo "FAIL scripts/release in $1:"; tail -n 30 "$1.log"; exit 1; }
}

first=$work/a/src
second=$work/second-copy/sources/palvexcf
copy_sources "$first" "2001-02-03 04:05:06 UTC"
copy_sources "$second" "now"
commit=$(git -C "$first" rev-parse HEAD)
[[ $(git -C "$second" rev-parse HEAD) == "$commit" ]] ||
    { echo "FAIL the two copies do not make one commit"; exit 1; }
release "$first" 022 UTC C.UTF-8
release "$second" 077 Asia/Shanghai zh_CN.UTF-8

failures=0
zip=PalvexCF-$version-${commit:0:10}.zip
if [[ -s $first/dist/$zip ]]; then
    echo "PASS the tagged commit's zip is $zip"
else
    echo "FAIL no dist/$zip; dist/ holds: $(ls "$first/dist" | tr '\n' ' ')"
    failures=$((failures + 1))
fi
if diff <(ls "$first/dist") <(ls "$second/dist"); then
    echo "PASS both dist/ folders hold: $(ls "$first/dist" | tr '\n' ' ')"
else
    echo "FAIL the two dist/ folders hold different files"
    failures=$((failures + 1))
fi

exe() { echo "$1/build/release/source/build/release/PalvexCF.exe"; }
compare() { # what, first file, second file
    if cmp -s "$2" "$3"; then
        echo "PASS $1 is byte-identical ($(stat -c %s "$2") bytes, SHA-256 $(sha256sum <"$2" | cut -c1-16)...)"
        return
    fi
    echo "FAIL $1 differs:"
    cmp -l "$2" "$3" | head -n 20 || true
    failures=$((failures + 1))
}
compare PalvexCF.exe "$(exe "$first")" "$(exe "$second")"
if ! cmp -s "$(exe "$first")" "$(exe "$second")"; then
    headers() { i686-w64-mingw32-objdump -p -h "$1" | tail -n +3; } # without the file's name
    diff <(headers "$(exe "$first")") <(headers "$(exe "$second")") | head -n 40 || true
fi
for file in $(ls "$first/dist"); do
    [[ -f $second/dist/$file ]] || continue
    compare "dist/$file" "$first/dist/$file" "$second/dist/$file"
    if [[ $file == *.zip ]] && ! cmp -s "$first/dist/$file" "$second/dist/$file"; then
        diff <(zipinfo -v "$first/dist/$file" | tail -n +2) <(zipinfo -v "$second/dist/$file" | tail -n +2) |
            head -n 40 || true
    fi
done
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
