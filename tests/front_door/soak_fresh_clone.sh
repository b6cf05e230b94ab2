#!/usr/bin/env bash
# soak_fresh_clone.sh SOURCE WORK: scripts/soak as the README gives it, typed
# in a fresh clone of SOURCE's committed files that nothing else has built:
# it must build everything it starts itself. A one-minute soak, with the seed
# of the long one in scripts/test, so that every run takes the same actions.
set -uo pipefail
source_dir=$(realpath "${1:?usage: soak_fresh_clone.sh SOURCE WORK}")
work=$(realpath -m "${2:?usage: soak_fresh_clone.sh SOURCE WORK}")
seed=${3:-20240611}

rm -rf "$work"
mkdir -p "$work"
git clone -q "$source_dir" "$work/clone" || { echo "FAIL git clone $source_dir"; exit 1; }
cd "$work/clone" || exit 1
env -u PALVEX_SOAK_STATE ./scripts/soak 1 --seed "$seed"
