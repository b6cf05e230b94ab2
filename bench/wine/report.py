#!/usr/bin/env python3
"""Writes docs/PERFORMANCE.md and the reaction-time histogram from the figures
that scripts/bench gathered in one work directory:

  machine.txt         "key: value" lines (CPU, cores, memory, kernel, Wine, ...)
  commands.txt        the commands that were run, one a line
  load.txt            "seconds load1 other_wineservers" samples taken during the run
  sizes.txt           "program bytes"
  wine/idle.txt       from bench/wine/measure
  wine/startup.txt    from bench/wine/measure
  reaction-times.txt  "minimize MS" / "show MS" lines from the driver's "reaction"
  logic/logic.md      bench/logic/run's fragment (may be missing)
  status.txt          "step: message" lines for steps that failed

  bench/wine/report.py WORKDIR PAGE PNG
"""
import math
import os
import statistics
import subprocess
import sys
import tempfile

# Targets.
CPU_TO_LIMIT = 1.05
MEMORY_TO_FLOOR = 1.20
STARTUP_TO_FLOOR = 1.10
SIZE_LIMIT_BYTES = 200 * 1024
REACTION_MEDIAN_MS = 55
REACTION_MAX_MS = 105

NAMES = {"floor": "floor", "limit": "limit", "tool": "PalvexCF.exe"}


def read_lines(path):
    try:
        with open(path, encoding="utf-8") as f:
            return [line.rstrip("\n") for line in f if line.strip()]
    except FileNotFoundError:
        return []


def percentile(values, p):
    """The p-th percentile, by the nearest-rank method."""
    ordered = sorted(values)
    rank = max(1, math.ceil(p / 100 * len(ordered)))
    return ordered[rank - 1]


def met(ok):
    return "met" if ok else "**not met**"


def ratio(a, b):
    return a / b if b else float("nan")


class Idle:
    """Per program, per round: CPU rates in ms of CPU per second of wall time."""

    def __init__(self, lines):
        self.rounds = {}  # program -> list of dicts
        for line in lines:
            f = line.split()
            if len(f) != 9:
                continue
            r, name = int(f[0]), f[1]
            prog_ticks, server_ticks, prog_ns, server_ns = map(int, f[2:6])
            seconds, hwm, others = float(f[6]), int(f[7]), int(f[8])
            tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
            self.rounds.setdefault(name, []).append(
                {
                    "round": r,
                    "ticks_ms": (prog_ticks + server_ticks) * tick_ms / seconds,
                    "prog_ticks_ms": prog_ticks * tick_ms / seconds,
                    "server_ticks_ms": server_ticks * tick_ms / seconds,
                    "ns_ms": (prog_ns + server_ns) / 1e6 / seconds,
                    "prog_ns_ms": prog_ns / 1e6 / seconds,
                    "server_ns_ms": server_ns / 1e6 / seconds,
                    "others_ms": others * tick_ms / seconds,
                    "hwm_kb": hwm,
                    "seconds": seconds,
                }
            )

    def median(self, name, key):
        values = [r[key] for r in self.rounds.get(name, [])]
        return statistics.median(values) if values else float("nan")

    def complete(self):
        return all(name in self.rounds for name in NAMES)


def memory_files(work, name):
    folder = os.path.join(work, "wine")
    return sorted(os.path.join(folder, f) for f in os.listdir(folder)
                  if f.startswith("memory-") and f.endswith("-%s.txt" % name)) \
        if os.path.isdir(folder) else []


def memory_breakdown(work):
    """Per program, the median RssAnon and RssFile in kB over the rounds."""
    result = {}
    for name in NAMES:
        anon, files = [], []
        for path in memory_files(work, name):
            fields = dict(line.split(":", 1) for line in read_lines(path) if line.startswith("Rss"))
            if "RssAnon" in fields and "RssFile" in fields:
                anon.append(int(fields["RssAnon"].split()[0]))
                files.append(int(fields["RssFile"].split()[0]))
        if anon:
            result[name] = (statistics.median(anon), statistics.median(files))
    return result


def top_files(work, name):
    paths = memory_files(work, name)
    if not paths:
        return []
    rows = []
    for line in read_lines(paths[-1]):
        f = line.split(None, 2)
        if len(f) == 3 and f[1] == "kB" and f[0].isdigit():
            rows.append((int(f[0]), f[2]))
    return rows


def histogram_png(times, path):
    """Two panels, minimize above show, 5 ms bins, drawn with ImageMagick."""
    width, height = 900, 612
    left, right, top = 70, 30, 62
    panel_h, gap = 200, 70
    top_max = max([REACTION_MAX_MS + 10] + [v for vs in times.values() for v in vs])
    bin_ms = 5
    bins = math.ceil(top_max / bin_ms)
    x_span = bins * bin_ms
    plot_w = width - left - right

    def x_of(ms):
        return left + ms / x_span * plot_w

    mvg = [
        "viewbox 0 0 %d %d" % (width, height),
        "fill white",
        "rectangle 0 0 %d %d" % (width, height),
        "font-size 16",
        "fill black",
        "text %d 28 'Reaction to F9 under Wine: key-down to the game window minimized / maximized'"
        % left,
        "font-size 13",
    ]
    colours = {"minimize": "#2f6fb0", "show": "#c0602a"}
    for index, direction in enumerate(("minimize", "show")):
        values = times.get(direction, [])
        y0 = top + index * (panel_h + gap)
        y1 = y0 + panel_h
        counts = [0] * bins
        for v in values:
            counts[min(bins - 1, int(v // bin_ms))] += 1
        peak = max(counts + [1])
        step = max(1, math.ceil(peak / 5))
        y_max = step * math.ceil(peak / step)
        # Axes and horizontal grid.
        mvg += ["stroke #dddddd", "stroke-width 1"]
        for c in range(0, y_max + 1, step):
            y = y1 - c / y_max * panel_h
            mvg.append("line %d %.1f %d %.1f" % (left, y, width - right, y))
        mvg += ["stroke none", "fill black"]
        for c in range(0, y_max + 1, step):
            y = y1 - c / y_max * panel_h
            mvg.append("text %d %.1f '%d'" % (left - 10 - 8 * len(str(c)), y + 5, c))
        # Bars.
        mvg += ["fill %s" % colours[direction], "stroke none"]
        for b, c in enumerate(counts):
            if c == 0:
                continue
            xa, xb = x_of(b * bin_ms) + 1, x_of((b + 1) * bin_ms) - 1
            mvg.append("rectangle %.1f %.1f %.1f %.1f" % (xa, y1 - c / y_max * panel_h, xb, y1))
        # Targets and the median.
        mvg += ["push graphic-context", "stroke #444444", "stroke-width 1.5",
                "stroke-dasharray 6 4", "fill none"]
        for ms in (REACTION_MEDIAN_MS, REACTION_MAX_MS):
            mvg.append("line %.1f %d %.1f %d" % (x_of(ms), y0, x_of(ms), y1))
        mvg.append("pop graphic-context")
        if values:
            med = statistics.median(values)
            mvg += ["stroke black", "stroke-width 2.5"]
            mvg.append("line %.1f %d %.1f %d" % (x_of(med), y0, x_of(med), y1))
        mvg += ["stroke black", "stroke-width 1", "fill none"]
        mvg.append("line %d %d %d %d" % (left, y1, width - right, y1))
        mvg.append("line %d %d %d %d" % (left, y0, left, y1))
        mvg += ["stroke none", "fill black"]
        for ms in range(0, x_span + 1, 10):
            mvg.append("text %.1f %d '%d'" % (x_of(ms) - 8, y1 + 18, ms))
        label = "%s (%d presses)" % ("F9 minimizes the game" if direction == "minimize" else
                                     "F9 shows the game maximized", len(values))
        if values:
            label += ": median %.0f ms, max %.0f ms" % (statistics.median(values), max(values))
        mvg.append("text %d %d '%s'" % (left, y0 - 8, label))
        mvg += ["push graphic-context", "translate 22 %d" % (y0 + panel_h // 2 + 25),
                "rotate -90", "text 0 0 'presses'", "pop graphic-context"]
    mvg.append(
        "text %d %d 'ms from key-down; bins of %d ms; solid line: median; dashed: the targets %d ms "
        "(median) and %d ms (max)'" % (left, height - 12, bin_ms, REACTION_MEDIAN_MS, REACTION_MAX_MS)
    )
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as f:
        f.write("\n".join(mvg) + "\n")
        name = f.name
    try:
        subprocess.run(["convert", "-size", "%dx%d" % (width, height), "mvg:" + name, path],
                       check=True)
    finally:
        os.unlink(name)


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    work, page, png = sys.argv[1:]
    machine = [line.split(": ", 1) for line in read_lines(os.path.join(work, "machine.txt"))]
    commands = read_lines(os.path.join(work, "commands.txt"))
    status = read_lines(os.path.join(work, "status.txt"))
    sizes = dict(line.split() for line in read_lines(os.path.join(work, "sizes.txt")))
    idle = Idle(read_lines(os.path.join(work, "wine", "idle.txt")))
    startup = {}
    for line in read_lines(os.path.join(work, "wine", "startup.txt")):
        f = line.split()
        if len(f) == 3:
            startup.setdefault(f[1], []).append((int(f[0]), float(f[2])))
    times = {}
    for line in read_lines(os.path.join(work, "reaction-times.txt")):
        f = line.split()
        if len(f) == 2:
            times.setdefault(f[0], []).append(float(f[1]))
    load = [line.split() for line in read_lines(os.path.join(work, "load.txt"))]
    logic_path = os.path.join(work, "logic", "logic.md")
    logic = open(logic_path, encoding="utf-8").read().strip() if os.path.exists(logic_path) else None

    out = []
    w = out.append
    w("# Performance")
    w("")
    w("Measured by `scripts/bench`, which wrote this page: PalvexCF.exe as a whole under Wine, "
      "beside two reference programs built by the same cross build with the same compile and "
      "link options (`bench/reference/`), its reaction to F9 under Wine, and the logic natively "
      "(`bench/logic/`). Every figure under Wine is given as a ratio to the *floor*, a program "
      "with the tool's window and five timers (100 ms and 500 ms, 60 s, 1 s and 1 s, enabled as "
      "the tool enables them) whose ticks do nothing; idle CPU also to the *limit*, the floor "
      "plus exactly the system calls of the tool's ticks while no game is up (per 100 ms tick "
      "one `FindWindowA(NULL, \"CrossFire\")` and one `GetAsyncKeyState(VK_F9)`, per 1 s watcher "
      "tick one `FindWindowA`).")
    w("")
    if status:
        w("**Steps that failed in this run:**")
        w("")
        for line in status:
            w("- " + line)
        w("")

    w("## The machine")
    w("")
    w("| | |")
    w("|---|---|")
    for key, value in machine:
        w("| %s | %s |" % (key, value))
    if load:
        loads = [float(l[1]) for l in load]
        others = [int(l[2]) for l in load]
        w("| load during the run | 1-minute load average %.1f to %.1f (median %.1f) on %s cores; "
          "%d to %d wineservers of other sessions running beside ours |"
          % (min(loads), max(loads), statistics.median(loads),
             dict(machine).get("cores", "?"), min(others), max(others)))
    w("")
    w("Other Wine sessions (a long soak, other helpers' Wine tests) shared the machine during "
      "this run; every Wine figure below is taken from this run's own processes, but their load "
      "on the CPUs and on the X server of their own makes start-up and reaction times noisier "
      "than on an idle machine.")
    w("")
    w("Commands:")
    w("")
    w("```sh")
    for line in commands:
        w(line)
    w("```")
    w("")

    # ---- the exe under Wine
    w("## The exe under Wine, idle, with no game window")
    w("")
    rounds = len(idle.rounds.get("tool", []))
    seconds = idle.median("tool", "seconds")
    w("Each program runs in a fresh Wine prefix of its own (its own wineserver), one after the "
      "other, %d round%s (the order turns each round), in a 1024 x 768 virtual desktop of an Xvfb "
      "of the bench's own. Idle CPU is counted over %.1f s once the program's CPU has settled "
      "(at least 10 s after it started): the CPU time of the program's own Linux process plus "
      "that of its prefix's wineserver, as `utime+stime` of `/proc/PID/stat` (10 ms clock "
      "ticks) and, finer, as the sum of its threads' `/proc/PID/task/*/schedstat` (ns). Figures "
      "are medians over the rounds, in ms of CPU per second (0.1 ms/s = 0.01 %% of one core). "
      "Peak memory is the program process's `VmHWM` at the end of the count. Start-up is the "
      "test driver's `startup-time` scenario in the same desktop: from just before "
      "`CreateProcessW` to the program's first visible top-level window, polled every "
      "millisecond, each copy ended before the next one starts."
      % (rounds, "" if rounds == 1 else "s", seconds))
    w("")
    if not idle.complete():
        w("*No complete idle figures: see the failed steps above.*")
        w("")
    else:
        f_, l_, t_ = (idle.median(n, "ticks_ms") for n in ("floor", "limit", "tool"))
        fn, ln, tn = (idle.median(n, "ns_ms") for n in ("floor", "limit", "tool"))
        fh, lh, th = (idle.median(n, "hwm_kb") for n in ("floor", "limit", "tool"))
        st = {n: statistics.median([v for _, v in startup.get(n, [(0, float("nan"))])])
              for n in NAMES}
        w("| figure | floor | limit | PalvexCF.exe | PalvexCF / floor | PalvexCF / limit | target "
          "| |")
        w("|---|---:|---:|---:|---:|---:|---|---|")
        w("| idle CPU, utime+stime (ms/s) | %.2f | %.2f | %.2f | %.2f | %.2f | within 5 %% of "
          "the limit | %s |" % (f_, l_, t_, ratio(t_, f_), ratio(t_, l_),
                                met(ratio(t_, l_) <= CPU_TO_LIMIT)))
        w("| idle CPU, schedstat (ms/s) | %.3f | %.3f | %.3f | %.2f | %.2f | within 5 %% of the "
          "limit | %s |" % (fn, ln, tn, ratio(tn, fn), ratio(tn, ln),
                            met(ratio(tn, ln) <= CPU_TO_LIMIT)))
        for key, label in (("prog_ns_ms", "of it the program's process"),
                           ("server_ns_ms", "of it the wineserver")):
            a, b, c = (idle.median(n, key) for n in ("floor", "limit", "tool"))
            w("| &nbsp;&nbsp;%s (ms/s) | %.3f | %.3f | %.3f | %.2f | %.2f | | |"
              % (label, a, b, c, ratio(c, a), ratio(c, b)))
        w("| peak memory, VmHWM (MB) | %.1f | %.1f | %.1f | %.2f | | within 20 %% of the floor "
          "| %s |" % (fh / 1024, lh / 1024, th / 1024, ratio(th, fh),
                      met(ratio(th, fh) <= MEMORY_TO_FLOOR)))
        w("| start-up, median (ms) | %.0f | %.0f | %.0f | %.2f | | within 10 %% of the floor "
          "| %s |" % (st["floor"], st["limit"], st["tool"], ratio(st["tool"], st["floor"]),
                      met(ratio(st["tool"], st["floor"]) <= STARTUP_TO_FLOOR)))
        if sizes:
            fs, ls_, ts = (int(sizes.get(n, 0)) for n in ("floor", "limit", "tool"))
            w("| exe size (KiB) | %.1f | %.1f | %.1f | %.2f | | under 200 KiB | %s |"
              % (fs / 1024, ls_ / 1024, ts / 1024, ratio(ts, fs), met(ts < SIZE_LIMIT_BYTES)))
        memory = memory_breakdown(work)
        if memory:
            w("")
            w("Of the resident memory at the end (median over the rounds, MB): "
              + "; ".join("%s %.1f anonymous, %.1f file-backed" % (NAMES[n], a / 1024, f / 1024)
                          for n, (a, f) in memory.items())
              + ". The files that hold the most of PalvexCF.exe's, in its last round: "
              + ", ".join("`%s` %.1f MB" % (os.path.basename(path), kb / 1024)
                          for kb, path in top_files(work, "tool")[:5]) + ".")
        w("")
        w("Start-up over all %d starts per program: "
          % len(startup.get("tool", [])) + "; ".join(
              "%s %.0f to %.0f ms (90th percentile %.0f)"
              % (NAMES[n], min(v for _, v in startup[n]), max(v for _, v in startup[n]),
                 percentile([v for _, v in startup[n]], 90))
              for n in NAMES if startup.get(n)) + ". floor and limit run the same code until "
          "their first tick, so their ratio (limit / floor %.2f) shows how far the start-up "
          "ratio can be trusted on this machine in this run." % ratio(st["limit"], st["floor"]))
        w("")
        w("<details><summary>Each round</summary>")
        w("")
        w("| round | program | utime+stime (ms/s) | schedstat: process + wineserver (ms/s) "
          "| rest of the prefix (ms/s) | VmHWM (MB) | start-up median (ms) |")
        w("|---:|---|---:|---:|---:|---:|---:|")
        for name in NAMES:
            for r in idle.rounds[name]:
                starts = [v for rr, v in startup.get(name, []) if rr == r["round"]]
                w("| %d | %s | %.2f | %.3f + %.3f | %.2f | %.1f | %s |"
                  % (r["round"], NAMES[name], r["ticks_ms"], r["prog_ns_ms"], r["server_ns_ms"],
                     r["others_ms"], r["hwm_kb"] / 1024,
                     "%.0f" % statistics.median(starts) if starts else "-"))
        w("")
        w("The rest of the prefix (explorer hosting the desktop, services, winedevice and the "
          "like) is not counted in the figures above; it is the same for every program.")
        w("")
        w("</details>")
        w("")

    # ---- reaction
    w("## Reaction to F9 under Wine")
    w("")
    w("The test driver's `reaction` scenario (`tests/wine/scenario_reaction.cpp`) with the "
      "stand-in game and the tool: before each key-down (`SendInput`) a random pause of 0 to "
      "299 ms, so that presses fall anywhere in the tool's 100 ms poll; then the time until the "
      "game window is minimized (`IsIconic`), or on the next press maximized (`IsZoomed`), "
      "polled every millisecond. F9 is held and released as in the F9 tests, and the driver "
      "waits for the delayed click after each minimize. The design bounds a reaction by one "
      "100 ms poll plus one tick's work, so its median should lie near half a poll.")
    w("")
    if not times:
        w("*No reaction times: see the failed steps above.*")
        w("")
    else:
        w("| direction | presses | median (ms) | 95th percentile (ms) | max (ms) | targets | |")
        w("|---|---:|---:|---:|---:|---|---|")
        for direction, label in (("minimize", "F9 minimizes the game"),
                                 ("show", "F9 shows the game maximized")):
            v = times.get(direction, [])
            if not v:
                w("| %s | 0 | | | | | **no figures** |" % label)
                continue
            med, p95, mx = statistics.median(v), percentile(v, 95), max(v)
            w("| %s | %d | %.1f | %.1f | %.1f | median ≤ %d ms, max ≤ %d ms | %s |"
              % (label, len(v), med, p95, mx, REACTION_MEDIAN_MS, REACTION_MAX_MS,
                 met(med <= REACTION_MEDIAN_MS and mx <= REACTION_MAX_MS)))
        switch = times.get("switch", [])
        if switch:
            w("")
            w("Of a show, the display switch that comes first: from key-down to the "
              "`WM_DISPLAYCHANGE` that reaches the driver, median %.0f ms, 95th percentile %.0f "
              "ms, max %.0f ms (to the millisecond); the rest, to the game maximized, median %.0f "
              "ms. A minimize has no such step before the game's window changes."
              % (statistics.median(switch), percentile(switch, 95), max(switch),
                 statistics.median(times["show"]) - statistics.median(switch)))
        w("")
        histogram_png(times, png)
        w("![Histogram of the reaction times](%s)" % os.path.basename(png))
        w("")

    # ---- logic
    w("## The logic, natively")
    w("")
    if logic:
        w(logic)
    else:
        w("*`bench/logic/run` wrote no `logic.md` in this run (see the failed steps above): "
          "no native figures of the logic.*")
    w("")
    with open(page, "w", encoding="utf-8") as f:
        f.write("\n".join(out))


if __name__ == "__main__":
    main()
