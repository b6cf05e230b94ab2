#!/usr/bin/env bash
# commands_as_typed.sh SOURCE WORK: the README's commands work as a newcomer
# types them, in a fresh clone of SOURCE's committed files.
#
# Every script (each file in scripts/, and each script the README names by its
# path outside bench/) must be committed with its run bit, kept LF by
# .gitattributes, and answer --help run as typed (not through an interpreter)
# with its own text and exit status 0, changing nothing: every file of the
# clone, and of the home, cache and Wine prefix it is given, is the same, by
# name, mode and SHA-256, before and after.
set -uo pipefail
source_dir=$(realpath "${1:?usage: commands_as_typed.sh SOURCE WORK}")
work=$(realpath -m "${2:?usage: commands_as_typed.sh SOURCE WORK}")
clone=$work/clone
home=$work/home

rm -rf "$work"
mkdir -p "$work" "$home"
git clone -q "$source_dir" "$clone" || { echo "FAIL git clone $source_dir"; exit 1; }
cd "$clone" || exit 1

failures=0
check() { # condition text, then the command
    local what=$1
    shift
    if "$@"; then echo "PASS $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# Each file and folder under the clone and the home, with its mode and, for a
# file, its SHA-256 (git's own folder included: a script must not commit).
listing() {
    (cd "$work" && find clone home -printf '%y %m %p\n' | sort) | while read -r type mode path; do
        if [[ $type == f ]]; then
            echo "$type $mode $path $(sha256sum <"$work/$path" | cut -d' ' -f1)"
        else
            echo "$type $mode $path"
        fi
    done
}

# The scripts the README names, as it writes them: scripts/NAME and other paths.
mapfile -t named < <(grep -o '\b[a-z_]*/[a-z_/]*\(\.py\|\.sh\|/run\)\b\|\bscripts/[a-z][a-z_]*\(\.py\)\{0,1\}' README.md |
    sort -u)
check "the README names scripts/run and scripts/test" \
    bash -c '[[ " $* " == *" scripts/run "* && " $* " == *" scripts/test "* ]]' _ "${named[@]}"
mapfile -t scripts < <({
    git ls-files scripts
    printf "%s\n" "${named[@]}"
} | sort -u)

for script in "${scripts[@]}"; do
    [[ -e $script ]] || { check "$script, named in the README, exists" false; continue; }
    check "$script is committed executable" \
        bash -c '[[ $(git ls-files -s "$1" | cut -d" " -f1) == 100755 ]]' _ "$script"
    check "$script is kept LF" bash -c '[[ $(git check-attr eol "$1") == *": eol: lf" ]]' _ "$script"
    out=$work/$(basename "$script").help
    listing >"$work/before"
    # As typed: the kernel reads the script's #! line. What it may touch
    # outside the tree is the home, cache and prefix given here.
    env HOME="$home" XDG_CACHE_HOME="$home/.cache" WINEPREFIX="$home/prefix" \
        PALVEX_SOAK_STATE="$home/soak" ./"$script" --help >"$out" 2>&1 </dev/null
    rc=$?
    listing >"$work/after"
    # Its help is the comment under its #! line, or a Python script's docstring.
    first=$(sed -n '2{s/^# \{0,1\}//;s/^"""//;p}' "$script")
    check "$script --help exits 0 (it gave $rc)" test "$rc" -eq 0
    check "$script --help prints its own text" grep -qF -- "$first" "$out"
    check "$script --help changes no file" \
        bash -c 'diff "$1" "$2" | head -n 20 >&2; cmp -s "$1" "$2"' _ "$work/before" "$work/after"
    # What one script left must not count against the next.
    rm -rf "$home" && mkdir -p "$home" && git reset -q --hard && git clean -qfdx
done

check "pictures are binary" bash -c '[[ $(git check-attr binary docs/screenshot.png) == *": binary: set" ]]'
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
