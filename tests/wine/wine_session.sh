#!/usr/bin/env bash
# One Wine session for the tests: an Xvfb of its own and a fresh Wine prefix,
# shared in turn by the scenario tests.
#
#   wine_session.sh start STATE_DIR               Xvfb, new prefix, wineboot
#   wine_session.sh run STATE_DIR BIN SCENARIO    one driver scenario; BIN holds
#                                                 PalvexCF.exe and tests/wine/palvex_driver.exe
#   wine_session.sh stop STATE_DIR                wineserver -k, end that Xvfb
#
# With PALVEX_WINE_DPI set, start gives the new prefix that screen DPI (LogPixels).
#
# Everything lives in STATE_DIR; only processes started here are ended here.
# Sessions in different STATE_DIRs (one per build tree) run side by side: each
# has its own Xvfb, on a display number that Xvfb picks free, and its own
# prefix, so its own wineserver. One STATE_DIR serves one run at a time: start
# records the run that called it (its parent process: CTest, or scripts/soak)
# in STATE_DIR.holder, and start, run and stop from any other live process end
# at once with a message naming the holder, leaving its session alone.
# Every wait has a deadline. Wine programs never write to this script's
# stdout or stderr (CTest would wait for wineserver to close them): their
# output goes to STATE_DIR/logs and is shown when something fails.
set -euo pipefail

usage() {
    echo "usage: $0 start|stop STATE_DIR | run STATE_DIR WINDOWS_BIN SCENARIO" >&2
    exit 2
}

(($# >= 2)) || usage
command=$1
state=$(realpath -m "$2")
prefix=$state/prefix
logs=$state/logs
holder_file=$state.holder
root=$(cd "$(dirname "$0")/../.." && pwd)

: "${PALVEX_WINE_BOOT_TIMEOUT:=300}"     # seconds for wineboot in a new prefix
: "${PALVEX_WINE_SCENARIO_TIMEOUT:=150}" # seconds for one scenario's result file

wine_env() {
    export WINEPREFIX=$prefix
    # PALVEX_WINEDEBUG turns on Wine's own traces (e.g. +cursor,+event) in the logs.
    export WINEDEBUG=${PALVEX_WINEDEBUG:--all}
    # No Mono or Gecko installer dialogs in a new prefix.
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export LANG=zh_CN.UTF-8 LC_ALL=zh_CN.UTF-8
    DISPLAY=":$(cat "$state/display")"
    export DISPLAY
}

# A process as "PID START_TIME" (the start time tells a reused pid apart), or
# nothing when it does not run.
process_tag() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 0
    stat=${stat##*) } # the fields after the command's name, from the state on
    # The start time is field 22 of the line, the 20th after the name.
    awk -v pid="$1" '{ print pid, $20 }' <<<"$stat"
}

# The run that called this script: its parent (CTest, scripts/soak, ...).
caller=$(process_tag "$PPID")

# Whether the process tagged $1 is this script's parent or one further up.
is_ancestor() {
    local pid=$PPID
    while ((pid > 1)); do
        [[ $(process_tag "$pid") == "$1" ]] && return 0
        pid=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | awk '{ print $2 }')
        [[ $pid =~ ^[0-9]+$ ]] || return 1
    done
    return 1
}

# Returns non-zero, with the message, when a live process that is not one of
# this script's callers holds STATE_DIR's session. With "take", the caller
# then holds it. flock keeps two callers from deciding at the same moment.
check_holder() {
    local take=${1:-} held
    mkdir -p "$(dirname "$state")"
    exec {lock}>>"$state.lock"
    flock -w 30 "$lock" || { echo "$state.lock stays locked for 30 s"; return 1; }
    held=$(cat "$holder_file" 2>/dev/null || true)
    if [[ -n $held && $(process_tag "${held%% *}") == "$held" ]] && ! is_ancestor "$held"; then
        echo "another Wine test run holds this build tree's session in $state" \
            "(pid ${held%% *}: $(tr '\0' ' ' <"/proc/${held%% *}/cmdline" 2>/dev/null | cut -c1-120))"
        exec {lock}>&-
        return 1
    fi
    [[ $take == take ]] && echo "$caller" >"$holder_file"
    exec {lock}>&-
    return 0
}

# Kills a process of ours by pid if it is still the program we started.
end_pid() {
    local pid=$1 name=$2 i
    [[ -n $pid ]] || return 0
    grep -q "$name" "/proc/$pid/cmdline" 2>/dev/null || return 0
    kill "$pid" 2>/dev/null || return 0
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || return 0
        sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
}

# Ends every Wine process of our prefix, and its wineserver.
end_wine() {
    [[ -d $prefix && -f $state/display ]] || return 0
    (
        wine_env
        timeout 30 wineserver -k </dev/null >>"$logs/wineserver.log" 2>&1 || true
        timeout 30 wineserver -w </dev/null >>"$logs/wineserver.log" 2>&1 || true
    )
}

# A persistent wineserver, started with its output in the log.
ensure_wineserver() {
    wineserver -p </dev/null >>"$logs/wineserver.log" 2>&1 || true
}

show_log() {
    local file=$1
    [[ -s $file ]] || return 0
    echo "--- last lines of $file:"
    tail -n 40 "$file"
}

end_session() {
    [[ -d $state ]] || return 0
    mkdir -p "$logs"
    end_wine
    end_pid "$(cat "$state/xvfb.pid" 2>/dev/null || true)" Xvfb
    rm -f "$state/xvfb.pid"
}

stop() {
    check_holder || exit 1
    end_session
    rm -f "$holder_file"
}

# Every program of the prefix opens in the 1024 x 768 desktop "palvextest",
# so a scenario's driver starts with plain "wine": a launching
# "explorer /desktop=..." would stay for the driver's life with a top-level
# window whose thread never reads its messages, and every broadcast of the
# tool's or a game's display switch (WM_DISPLAYCHANGE) would wait 2 s for it.
# The mark in STATE_DIR says it is done (a session started before it was
# gets it at its next run).
own_desktop() {
    [[ -f $state/own-desktop ]] && return 0
    if ! { timeout 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d palvextest /f &&
        timeout 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v palvextest /d 1024x768 /f; } \
        </dev/null >>"$logs/wineboot.log" 2>&1; then
        echo "could not make palvextest the prefix's desktop"
        show_log "$logs/wineboot.log"
        return 1
    fi
    touch "$state/own-desktop"
}

start() {
    check_holder take || exit 1
    end_session # anything left from an earlier run in this directory
    rm -rf "$state"
    mkdir -p "$logs" "$state/results"

    # Xvfb picks a free display number and writes it to fd 3.
    setsid Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$state/display" </dev/null >"$logs/xvfb.log" 2>&1 &
    echo $! >"$state/xvfb.pid"
    local i
    for ((i = 0; i < 200; i++)); do
        [[ -s $state/display ]] && break
        kill -0 "$(cat "$state/xvfb.pid")" 2>/dev/null || break
        sleep 0.1
    done
    if [[ ! -s $state/display ]]; then
        echo "Xvfb did not start within 20 s"
        show_log "$logs/xvfb.log"
        exit 1
    fi
    echo "Xvfb on :$(cat "$state/display") (pid $(cat "$state/xvfb.pid"))"

    wine_env
    ensure_wineserver
    local started=$SECONDS
    if ! bash "$root/scripts/prepare_wine_prefix" "$logs/wineboot.log"; then
        show_log "$logs/wineboot.log"
        exit 1
    fi
    own_desktop || exit 1
    if [[ -n ${PALVEX_WINE_DPI:-} ]]; then
        if ! { timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD \
            /d "$PALVEX_WINE_DPI" /f &&
            timeout 60 wine reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
                /v LogPixels /t REG_DWORD /d "$PALVEX_WINE_DPI" /f; } </dev/null >>"$logs/wineboot.log" 2>&1; then
            echo "could not set the prefix's DPI to $PALVEX_WINE_DPI"
            show_log "$logs/wineboot.log"
            exit 1
        fi
        end_wine # the programs that follow start at the new DPI
        ensure_wineserver
        echo "screen DPI $PALVEX_WINE_DPI"
    fi
    echo "fresh Wine prefix $prefix ready after $((SECONDS - started)) s"
}

run() {
    (($# == 2)) || usage
    check_holder || exit 1
    local bin scenario exe driver
    bin=$(realpath -m "$1")
    scenario=$2
    exe=$bin/PalvexCF.exe
    driver=$bin/tests/wine/palvex_driver.exe
    [[ -f $driver ]] || { echo "no test driver at $driver: build the Windows build first"; exit 1; }
    [[ -f $exe ]] || { echo "no PalvexCF.exe at $exe: the Windows build did not make it"; exit 1; }
    [[ -s $state/display && -d $prefix ]] || { echo "no Wine session in $state: start it first"; exit 1; }
    local xvfb_pid
    xvfb_pid=$(cat "$state/xvfb.pid" 2>/dev/null || true)
    if ! grep -q Xvfb "/proc/$xvfb_pid/cmdline" 2>/dev/null; then
        echo "the session's Xvfb (pid $xvfb_pid) is gone"
        exit 1
    fi

    wine_env
    ensure_wineserver
    own_desktop || exit 1
    local result=$state/results/$scenario.txt log=$logs/$scenario.log
    rm -f "$result" "$result.bmp"
    local win_driver win_exe win_result
    win_driver=$(winepath -w "$driver" 2>>"$log")
    win_exe=$(winepath -w "$exe" 2>>"$log")
    win_result=$(winepath -w "$result" 2>>"$log")

    # The driver opens in the prefix's desktop (see start); wait for its
    # result file. The redirections cover the whole background job: nothing
    # of it may keep this script's stdout open.
    (cd "$state" && exec setsid wine "$win_driver" "$scenario" "$win_result" "$win_exe") \
        </dev/null >>"$log" 2>&1 &

    local deadline=$((SECONDS + PALVEX_WINE_SCENARIO_TIMEOUT))
    until grep -qx DONE "$result" 2>/dev/null; do
        if ((SECONDS >= deadline)); then
            break
        fi
        sleep 0.2
    done

    local passed failed
    if [[ -f $result ]]; then
        sed 's/^/  /' "$result"
    fi
    [[ -f $result.bmp ]] && echo "  capture: $result.bmp"
    passed=$(grep -c '^PASS ' "$result" 2>/dev/null || true)
    failed=$(grep -c '^FAIL ' "$result" 2>/dev/null || true)
    if ! grep -qx DONE "$result" 2>/dev/null; then
        echo "scenario $scenario: no DONE in $result within $PALVEX_WINE_SCENARIO_TIMEOUT s"
        show_log "$log"
        end_wine # so that nothing of it is left for the next scenario
        exit 1
    fi
    if ((failed > 0 || passed == 0)); then
        echo "scenario $scenario: $passed passed, $failed failed"
        show_log "$log"
        end_wine
        exit 1
    fi
    echo "scenario $scenario: all $passed checks passed"
}

case $command in
start) (($# == 2)) || usage; start ;;
stop) (($# == 2)) || usage; stop ;;
run) shift 2; run "$@" ;;
*) usage ;;
esac
