#!/usr/bin/env bash
# commands_as_typed.sh SOURCE WORK: the README's commands work as a newcomer
# types them, in a fresh clone of SOURCE's committed files.
#
# Every script the README names must be committed with its run bit, kept LF by
# .gitattributes, and answer --help run as typed (not through bash) with its
# own text and exit status 0.
set -uo pipefail
source_dir=$(realpath "${1:?usage: commands_as_typed.sh SOURCE WORK}")
work=$(realpath -m "${2:?usage: commands_as_typed.sh SOURCE WORK}")
clone=$work/clone

rm -rf "$work"
mkdir -p "$work"
git clone -q "$source_dir" "$clone" || { echo "FAIL git clone $source_dir"; exit 1; }
cd "$clone" || exit 1

failures=0
check() { # condition text, then the command
    local what=$1
    shift
    if "$@"; then echo "PASS $what"; else echo "FAIL $what"; failures=$((failures + 1)); fi
}

# The scripts the README names, as it writes them: scripts/NAME.
mapfile -t scripts < <(grep -o 'scripts/[a-z][a-z_]*\(\.py\)\{0,1\}' README.md | sort -u)
check "the README names scripts/run and scripts/test" \
    bash -c '[[ " $* " == *" scripts/run "* && " $* " == *" scripts/test "* ]]' _ "${scripts[@]}"

for script in "${scripts[@]}"; do
    [[ -e $script ]] || { check "$script, named in the README, exists" false; continue; }
    # Python scripts are run with python3, and the prefix's preparation by scripts only.
    [[ $script == *.py || $script == scripts/prepare_wine_prefix ]] && continue
    check "$script is committed executable" \
        bash -c '[[ $(git ls-files -s "$1" | cut -d" " -f1) == 100755 ]]' _ "$script"
    check "$script is kept LF" bash -c '[[ $(git check-attr eol "$1") == *": eol: lf" ]]' _ "$script"
    out=$work/$(basename "$script").help
    # As typed: the kernel reads the script's #! line.
    ./"$script" --help >"$out" 2>&1
    rc=$?
    # Its help is the comment under its #! line.
    first=$(sed -n '2s/^# \{0,1\}//p' "$script")
    check "$script --help exits 0 (it gave $rc)" test "$rc" -eq 0
    check "$script --help prints its own text" grep -qF -- "$first" "$out"
done

check "pictures are binary" bash -c '[[ $(git check-attr binary docs/screenshot.png) == *": binary: set" ]]'
((failures == 0)) || { echo "$failures check(s) failed"; exit 1; }
