#!/usr/bin/env bash
# check_exe.sh EXE: what a player downloads runs, and can be trusted where it lands.
# - It is a 32-bit x86 Windows GUI program (PE32, i386) that needs none of the
#   MinGW runtime DLLs (libgcc, libstdc++, winpthread) beside it.
# - It imports only DLLs that Windows always takes from its own folder (the
#   KnownDLLs), so that no DLL planted beside it in a download folder is
#   loaded. COMCTL32 is not one of them: the exe loads it by path.
# - Its manifest (RT_MANIFEST 1) runs it as the invoker, declares per-monitor
#   DPI awareness and Windows 7 to 11.
# - Its PE header and resources carry no time.
# Prints a PASS or FAIL line for each and the counts; exits non-zero on a FAIL.
set -euo pipefail
exe=${1:?usage: check_exe.sh EXE}
[[ -f $exe ]] || { echo "FAIL exists: no $exe"; echo "0 passed, 1 failed"; exit 1; }

# KnownDLLs on every Windows from 7 to 11 (HKLM\SYSTEM\CurrentControlSet\
# Control\Session Manager\KnownDLLs, and its 32-bit twin under WOW64), and
# ntdll, which the loader maps before anything else.
known_dlls=" advapi32 clbcatq comdlg32 difxapi gdi32 imagehlp imm32 kernel32 msctf msvcrt normaliz
    nsi ntdll ole32 oleaut32 psapi rpcrt4 sechost setupapi shell32 shlwapi user32 wldap32 ws2_32 "

headers=$(i686-w64-mingw32-objdump -p "$exe")
imports=$(sed -n 's/^[[:space:]]*DLL Name: *//p' <<<"$headers")

# The text of resource 1 of type 24 (RT_MANIFEST), from windres's script form
# of the exe's resources: quoted lines with doubled quotes and \n escapes.
manifest=$(i686-w64-mingw32-windres -J coff -O rc -i "$exe" 2>/dev/null | awk '
    /^1 24 / { inside = 1; next }
    inside && /^END/ { exit }
    inside && /^[[:space:]]*"/ {
        sub(/^[[:space:]]*"/, ""); sub(/"$/, ""); gsub(/""/, "\""); gsub(/\\n/, " ")
        printf "%s", $0
    }' || true)

passed=0 failed=0
check() { # name, detail, then the condition's command
    local name=$1 detail=$2
    shift 2
    if "$@"; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name${detail:+: $detail}"
        failed=$((failed + 1))
    fi
}
in_manifest() { grep -Eiq "$1" <<<"$manifest"; }

has() { grep -Eq "$1" <<<"$headers"; }
no_runtime_dll() { ! grep -Eiq '^(libgcc|libstdc\+\+|libwinpthread)' <<<"$imports"; }

echo "file: $(file -b "$exe")"
check "PE32 (not PE32+)" "" has '^Magic[[:space:]]+010b'
check "machine i386" "" has 'file format pei-i386'
check "GUI subsystem" "" has '^Subsystem[[:space:]]+0+2[[:space:]]'
check "file(1) agrees" "$(file -b "$exe")" grep -q 'PE32 executable (GUI) Intel 80386' <<<"$(file -b "$exe")"
check "no libgcc, libstdc++ or winpthread DLL" "" no_runtime_dll

unsafe=()
while read -r dll; do
    [[ -n $dll ]] || continue
    base=$(tr '[:upper:]' '[:lower:]' <<<"${dll%.*}")
    if [[ $known_dlls == *" $base "* ]]; then continue; fi
    unsafe+=("$dll")
done <<<"$imports"

echo "imports: $(tr '\n' ' ' <<<"$imports")"
check "imports only KnownDLLs" "${unsafe[*]:-} may be loaded from the exe's folder" \
    test ${#unsafe[@]} -eq 0
check "manifest embedded as RT_MANIFEST 1" "" test -n "$manifest"
if [[ -n $manifest ]] && command -v xmllint >/dev/null; then
    check "manifest is well-formed XML" "Windows would refuse to start the exe" \
        xmllint --noout - <<<"$manifest"
fi
check "manifest: asInvoker" "" in_manifest '<requestedExecutionLevel[^>]*level="asInvoker"'
check "manifest: dpiAwareness PerMonitorV2, PerMonitor" "" \
    in_manifest '<dpiAwareness[^>]*>[[:space:]]*PerMonitorV2[[:space:]]*,[[:space:]]*PerMonitor[[:space:]]*</dpiAwareness>'
check "manifest: dpiAware true/pm" "" in_manifest '<dpiAware[^>]*>[[:space:]]*true/pm[[:space:]]*</dpiAware>'
for os in "10 and 11:8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a" "8.1:1f676c76-80e1-4239-95bb-83d0f6d0da78" \
    "8:4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38" "7:35138b9a-5d96-4fbd-8e2d-a2440225f93a"; do
    check "manifest: supportedOS Windows ${os%%:*}" "" in_manifest "<supportedOS[^>]*Id=\"\\{${os#*:}\\}\""
done
# The COFF header's TimeDateStamp, 8 bytes into the PE header, whose offset
# is at 0x3c; and the time fields of the resource directory's tables.
pe_offset=$(od -An -tu4 -j60 -N4 "$exe" | tr -d ' ')
header_time=$(od -An -tu4 -j$((pe_offset + 8)) -N4 "$exe" | tr -d ' ')
resource_times=$(grep -Eo 'Time: [0-9a-f]{8}' <<<"$headers" | sort -u | tr '\n' ' ')
check "no time in the PE header" "TimeDateStamp $header_time" test "$header_time" = 0
check "no time in the resource directory" "$resource_times" \
    test -z "${resource_times//Time: 00000000 /}"
echo "size: $(stat -c %s "$exe") bytes"
echo "$passed passed, $failed failed"
((failed == 0))
