#!/usr/bin/env bash
# check_pe.sh EXE: the exe is a 32-bit x86 Windows GUI program (PE32, i386)
# that needs none of the MinGW runtime DLLs beside it.
set -euo pipefail
exe=${1:?usage: check_pe.sh EXE}
[[ -f $exe ]] || { echo "FAIL exists: no $exe"; echo "0 passed, 1 failed"; exit 1; }

headers=$(i686-w64-mingw32-objdump -p "$exe")
passed=0 failed=0
check() { # name, then the condition's command
    local name=$1
    shift
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name"
        failed=$((failed + 1))
    fi
}
has() { grep -Eq "$1" <<<"$headers"; }
no_runtime_dll() { ! grep -Eiq 'DLL Name: *(libgcc|libstdc\+\+|libwinpthread)' <<<"$headers"; }

echo "file: $(file -b "$exe")"
check "PE32 (not PE32+)" has '^Magic[[:space:]]+010b'
check "machine i386" has 'file format pei-i386'
check "GUI subsystem" has '^Subsystem[[:space:]]+0+2[[:space:]]'
check "file(1) agrees" grep -q 'PE32 executable (GUI) Intel 80386' <<<"$(file -b "$exe")"
check "no libgcc, libstdc++ or winpthread DLL" no_runtime_dll
echo "imports:$(grep -E 'DLL Name:' <<<"$headers" | sed 's/.*DLL Name: */ /' | tr -d '\n')"
echo "$passed passed, $failed failed"
((failed == 0))
