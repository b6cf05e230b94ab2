#!/usr/bin/env python3
"""Writes docs/PERFORMANCE.md and the reaction-time histogram from the figures
that scripts/bench gathered in one work directory:

  machine.txt         "key: value" lines (CPU, cores, memory, kernel, Wine, ...)
  commands.txt        the commands that were run, one a line
  load.txt            "seconds load1 other_wineservers" samples taken during the run
  sizes.txt           "program bytes"
  size.json           bench/size/exe_breakdown.py's breakdown of PalvexCF.exe by part
  wine/idle.txt       from bench/wine/measure (NA for a figure that could not be read)
  wine/startup.txt    from bench/wine/measure: "round cycle program ms"
  wine/unreadable.txt from bench/wine/measure: the figures that could not be read, and why
  wine/turns.txt      from bench/wine/measure: the idle turns of the limit and the tool in
                      one prefix, "turn program prog_ticks server_ticks prog_ns server_ns
                      seconds others_ticks" (program none, limit or tool)
  wine/requests.txt   from bench/wine/measure: "program seconds REQUEST COUNT", the
                      wineserver's requests of the program's own threads in a traced idle
                      stretch (and "program seconds all-clients REQUEST COUNT")
  wine/marks.txt      from bench/wine/measure: "round cycle program ms step", the start-up
                      marks of the tool and labels in a build with marks
  reaction-times.txt  "minimize MS TICK_MS" / "show MS TICK_MS" / "switch MS" lines from
                      the driver's "reaction", the tool's, and the same after "limit " for
                      the limit's; TICK_MS is the reaction from the Timer1 tick that first
                      saw F9 down, MS from the key-down
  fullscreen-times.txt  "KIND minimize|show MS TICK_MS" from the full-screen stand-ins'
                      scenarios (fullscreen-reaction-KIND), the tool's
  fullscreen-limit-times.txt  the same, the reaction limit's
  limit-calls.txt     "KIND minimize|show SWITCH_MS CALLS_MS": how long the limit's display
                      switch and all its calls took in each tick that acted
  fullscreen.txt      which of them this commit has, and which scenarios ran
  logic/logic.md      bench/logic/run's fragment (may be missing)
  status.txt          "step: message" lines for steps that failed

  bench/wine/report.py WORKDIR PAGE PNG [PRESSES]

PRESSES is how many presses each way each reaction scenario was asked for
(default 80). Exits 3 when a figure could not be read, or a stand-in has fewer
reaction times than that either way: it is written as unreadable or short, its
target not met, never counted as zero.
"""
import json
import math
import os
import re
import statistics
import subprocess
import sys
import tempfile
import types

# Targets.
CPU_TO_LIMIT = 1.05
MEMORY_TO_LABELS = 1.10
STARTUP_TO_LABELS = 1.10
MIN_PRESSES = 80
SIZE_LIMIT_BYTES = 200 * 1024
REACTION_TO_LIMIT = 1.05
POLL_MS = 100

NAMES = {"floor": "floor", "labels": "labels", "limit": "limit", "tool": "PalvexCF.exe"}
FULLSCREEN = (("d3d9", "Direct3D 9"), ("dxgi", "DXGI"), ("modeset", "mode-setter"))


def number(field, kind=float):
    """A figure of idle.txt, or None where it could not be read."""
    return None if field == "NA" else kind(field)


def scaled(value, factor):
    return None if value is None else value * factor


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


def ratio_interval(a, b, statistic, rounds=2000):
    """The 90 % bootstrap interval of statistic(a) / statistic(b), each resampled
    on its own (a fixed seed, so that a page is the same from the same figures)."""
    import random
    rng = random.Random(20240611)
    ratios = []
    for _ in range(rounds):
        sa = statistic([rng.choice(a) for _ in a])
        sb = statistic([rng.choice(b) for _ in b])
        if sb:
            ratios.append(sa / sb)
    ratios.sort()
    return ratios[int(0.05 * len(ratios))], ratios[int(0.95 * len(ratios)) - 1]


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
            prog_ticks, server_ticks, prog_ns, server_ns = (number(v, int) for v in f[2:6])
            seconds, hwm, others = float(f[6]), number(f[7], int), int(f[8])
            tick_ms = 1000 / os.sysconf("SC_CLK_TCK")
            both_ticks = None if None in (prog_ticks, server_ticks) else prog_ticks + server_ticks
            both_ns = None if None in (prog_ns, server_ns) else prog_ns + server_ns
            self.rounds.setdefault(name, []).append(
                {
                    "round": r,
                    "ticks_ms": scaled(both_ticks, tick_ms / seconds),
                    "prog_ticks_ms": scaled(prog_ticks, tick_ms / seconds),
                    "server_ticks_ms": scaled(server_ticks, tick_ms / seconds),
                    "ns_ms": scaled(both_ns, 1 / 1e6 / seconds),
                    "prog_ns_ms": scaled(prog_ns, 1 / 1e6 / seconds),
                    "server_ns_ms": scaled(server_ns, 1 / 1e6 / seconds),
                    "others_ms": others * tick_ms / seconds,
                    "hwm_kb": hwm,
                    "seconds": seconds,
                }
            )

    def median(self, name, key):
        """The median over the rounds, or None when a round's figure could not be read."""
        values = [r[key] for r in self.rounds.get(name, [])]
        if not values or None in values:
            return None
        return statistics.median(values)

    def unreadable(self, name, key):
        values = [r[key] for r in self.rounds.get(name, [])]
        return sum(v is None for v in values), len(values)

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


def memory_difference(w, work):
    """The files whose resident pages the tool holds beyond labels', in the last round."""
    tool, labels = dict(), dict()
    for rows, name in ((tool, "tool"), (labels, "labels")):
        for kb, path in top_files(work, name):
            # Each program has a prefix of its own: the same file under each.
            path = re.sub(r"/prefix-[^/]+/", "/PREFIX/", path)
            rows[path] = rows.get(path, 0) + kb
    if not tool or not labels:
        return
    diff = sorted(((tool.get(p, 0) - labels.get(p, 0), p) for p in set(tool) | set(labels)),
                  reverse=True)
    w("### Where the tool's extra memory goes")
    w("")
    w("Resident memory by file (or `[heap]` and the like) at the end of the last round's idle "
      "count, of the 60 largest of each program: PalvexCF.exe minus labels, in MB. "
      + ", ".join("`%s` %+.2f" % (os.path.basename(p), d / 1024) for d, p in diff if d >= 100)
      + ("; less than labels: " + ", ".join("`%s` %+.2f" % (os.path.basename(p), d / 1024)
                                             for d, p in diff if d <= -100)
         if any(d <= -100 for d, _ in diff) else "") + ".")
    w("")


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


def histogram_png(series, path, limits=None):
    """One panel per stand-in and direction that has figures (rows: stand-ins,
    columns: minimize, show), 5 ms bins, drawn with ImageMagick. series is a
    list of (title, {"minimize": [...], "show": [...]}); limits gives the
    reaction limit's figures the same way, by title, drawn as its median."""
    limits = limits or {}
    rows = [(title, t) for title, t in series if any(t.values())]
    missing = [title for title, t in series if not any(t.values())]
    panel_w, panel_h, gap_x, gap_y = 400, 150, 70, 70
    left, right, top = 60, 20, 70
    width = left + 2 * panel_w + gap_x + right
    height = top + len(rows) * (panel_h + gap_y) + (30 if missing else 10)
    all_values = [v for _, t in rows for vs in t.values() for v in vs]
    top_max = max([POLL_MS + 20] + all_values)
    bin_ms = 5
    bins = math.ceil(top_max / bin_ms)
    x_span = bins * bin_ms
    tick_every = 20 if x_span <= 200 else 50 if x_span <= 500 else 100
    colours = {"minimize": "#2f6fb0", "show": "#c0602a"}
    mvg = [
        "viewbox 0 0 %d %d" % (width, height),
        "fill white",
        "rectangle 0 0 %d %d" % (width, height),
        "font-size 16",
        "fill black",
        "text %d 26 'Reaction to F9 under Wine, per stand-in game: ms from key-down'" % left,
        "font-size 12",
        "text %d 46 'minimize: to the game iconic (full screen: and the desktop at its mode); "
        "show: to the game maximized (GDI) or its first frame after the reset (full screen)'"
        % left,
        "text %d 60 'bins of %d ms; solid line: the tool\\'s median; dashed: the reaction "
        "limit\\'s median'" % (left, bin_ms),
    ]
    for row, (title, t) in enumerate(rows):
        for col, direction in enumerate(("minimize", "show")):
            values = t.get(direction, [])
            x0 = left + col * (panel_w + gap_x)
            y0 = top + 22 + row * (panel_h + gap_y)
            y1 = y0 + panel_h

            def x_of(ms, x0=x0):
                return x0 + ms / x_span * panel_w

            counts = [0] * bins
            for v in values:
                counts[min(bins - 1, int(v // bin_ms))] += 1
            peak = max(counts + [1])
            step = max(1, math.ceil(peak / 4))
            y_max = step * math.ceil(peak / step)
            mvg += ["stroke #dddddd", "stroke-width 1"]
            for c in range(0, y_max + 1, step):
                y = y1 - c / y_max * panel_h
                mvg.append("line %d %.1f %d %.1f" % (x0, y, x0 + panel_w, y))
            mvg += ["stroke none", "fill black"]
            for c in range(0, y_max + 1, step):
                y = y1 - c / y_max * panel_h
                mvg.append("text %d %.1f '%d'" % (x0 - 8 - 7 * len(str(c)), y + 4, c))
            mvg += ["fill %s" % colours[direction], "stroke none"]
            for b, c in enumerate(counts):
                if c:
                    mvg.append("rectangle %.1f %.1f %.1f %.1f"
                               % (x_of(b * bin_ms) + 0.5, y1 - c / y_max * panel_h,
                                  x_of((b + 1) * bin_ms) - 0.5, y1))
            mvg += ["push graphic-context", "stroke #444444", "stroke-width 1.5",
                    "stroke-dasharray 6 4", "fill none"]
            limit_values = limits.get(title, {}).get(direction, [])
            if limit_values:
                ms = statistics.median(limit_values)
                mvg.append("line %.1f %d %.1f %d" % (x_of(ms), y0, x_of(ms), y1))
            mvg.append("pop graphic-context")
            if values:
                med = statistics.median(values)
                mvg += ["stroke black", "stroke-width 2.5"]
                mvg.append("line %.1f %d %.1f %d" % (x_of(med), y0, x_of(med), y1))
            mvg += ["stroke black", "stroke-width 1", "fill none"]
            mvg.append("line %d %d %d %d" % (x0, y1, x0 + panel_w, y1))
            mvg.append("line %d %d %d %d" % (x0, y0, x0, y1))
            mvg += ["stroke none", "fill black"]
            for ms in range(0, x_span + 1, tick_every):
                mvg.append("text %.1f %d '%d'" % (x_of(ms) - 8, y1 + 15, ms))
            label = "%s, %s: %d presses" % (title, direction, len(values))
            if values:
                label += ", median %.0f, p95 %.0f, max %.0f ms" % (
                    statistics.median(values), percentile(values, 95), max(values))
            mvg.append("text %d %d '%s'" % (x0, y0 - 7, label.replace("'", "")))
    if missing:
        mvg += ["font-size 14", "fill #b00000",
                "text %d %d 'No figures for the %s stand-in%s in this run: missing, not drawn.'"
                % (left, height - 14, ", ".join(missing), "" if len(missing) == 1 else "s")]
    with tempfile.NamedTemporaryFile("w", suffix=".mvg", delete=False) as f:
        f.write("\n".join(mvg) + "\n")
        name = f.name
    try:
        subprocess.run(["convert", "-size", "%dx%d" % (width, height), "mvg:" + name, path],
                       check=True)
    finally:
        os.unlink(name)


SIZE_MARK = "size-breakdown"

STEP_NAMES = {
    "entered": "process start to the program's entry (loader, DLLs, C runtime)",
    "display opened": "the display opened (the first GetDC)",
    "fonts": "fonts made",
    "laid out": "layout (FormLayout; labels: the texts' places)",
    "classes registered": "window classes, icons, hand cursor",
    "form created": "the top-level window created",
    "child windows created": "the controls' windows created (CreateWindowExW, fonts, states)",
    "controls created": "the controls stacked in their order",
    "link tooltips": "keyboard focus and the link labels (their tooltips come with the mouse)",
    "window built": "timers",
    "single-instance check": "single-instance check",
    "loaded": "the rest of the start-up procedure (captions, text boxes)",
    "centred": "centred (a SetWindowPos only if its size changed since it was made)",
    "visible": "ShowWindow: the window visible, where the start-up time above ends",
    "first paint": "first paint of the window",
    "shown": "the rest of the show (UpdateWindow: the controls painted; the first focus)",
}

# Why each step that labels does not make stays in the tool: what the player
# gets for it.
STEP_REASONS = {
    "classes registered": "the window's icon in its title bar and taskbar button, and the "
                          "link's hand cursor",
    "child windows created": "the check boxes, the two read-only text boxes, the push button "
                             "and the panel are real controls: Tab walks them, Space ticks C1, "
                             "the clan tag and channel can be selected and copied, C2 is drawn "
                             "and refused as disabled; labels only draws their texts",
    "controls created": "the controls' stacking, checked and redone only where Windows did "
                        "not already stack them so",
    "link tooltips": "the keyboard focus and the link labels' rules (the tooltip window "
                     "itself waits for the mouse)",
    "single-instance check": "one copy running",
    "loaded": "the start-up procedure the window's behaviour needs: the outline's place, the "
              "desktop's size kept for F9, the version, the texts of the two text boxes",
    "centred": "the window in the middle of the screen",
}


# The 95th percentile of Student's t by degrees of freedom: a two-sided 90 %
# interval. Beyond 30, the normal's 1.645 is near enough.
T95 = (6.314, 2.920, 2.353, 2.132, 2.015, 1.943, 1.895, 1.860, 1.833, 1.812, 1.796, 1.782,
       1.771, 1.761, 1.753, 1.746, 1.740, 1.734, 1.729, 1.725, 1.721, 1.717, 1.714, 1.711,
       1.708, 1.706, 1.703, 1.701, 1.699, 1.697)


def paired_ratio(pairs):
    """The geometric mean of paired ratios a/b with its 90 % t-interval, over
    the logarithms of the ratios: (ratio, low, high), or None under 2 pairs."""
    logs = [math.log(a / b) for a, b in pairs if a and b and a > 0 and b > 0]
    if len(logs) < 2:
        return None
    mean = statistics.mean(logs)
    half = T95[min(len(logs) - 1, len(T95)) - 1] * statistics.stdev(logs) / math.sqrt(len(logs))
    if len(logs) - 1 > len(T95):
        half = 1.645 * statistics.stdev(logs) / math.sqrt(len(logs))
    return math.exp(mean), math.exp(mean - half), math.exp(mean + half)


def decided(interval, limit):
    """Met when the whole interval is at or below the limit, not met when it is
    wholly above, otherwise not told apart."""
    if interval is None:
        return "**not decided: fewer than 2 turns**"
    _, low, high = interval
    if high <= limit:
        return "met"
    if low > limit:
        return "**not met**"
    return "**not decided**"


# What the tool asks of the wineserver in an idle minute beyond the limit, and
# why: its requests that the limit does not make as often.
CENTRING_CACHE_CHECK = (
    "Wine's own check of its display cache, one `get_process_winstation`, "
    "`set_user_object_info` and `enum_key` each time: at each screen, monitor or DPI query "
    "of the minute's centring (Timer3: the screen's and the window's size, then the "
    "window's place) and of the two `SetWindowPos` it makes, which the limit's Timer3 "
    "does not make")
EXTRA_REQUESTS = {
    "set_window_pos": "the minute's centring (Timer3): one `SetWindowPos` for the left and one "
                      "for the top, each made also when the window is already there",
    "get_process_winstation": CENTRING_CACHE_CHECK,
    "set_user_object_info": CENTRING_CACHE_CHECK,
    "enum_key": CENTRING_CACHE_CHECK,
}


def turns_section(w, work):
    """The tool and the limit taking turns in one prefix: the idle CPU ratio
    that decides the target, and the traced minute's server requests."""
    turns = {}  # turn -> name -> dict
    for line in read_lines(os.path.join(work, "wine", "turns.txt")):
        f = line.split()
        if len(f) != 8:
            continue
        prog_ns, server_ns = number(f[4], int), number(f[5], int)
        seconds = float(f[6])
        turns.setdefault(int(f[0]), {})[f[1]] = {
            "prog": scaled(prog_ns, 1 / 1e6 / seconds),
            "server": scaled(server_ns, 1 / 1e6 / seconds),
            "both": None if None in (prog_ns, server_ns) else (prog_ns + server_ns) / 1e6 / seconds,
            "others": int(f[7]) * 1000 / os.sysconf("SC_CLK_TCK") / seconds,
            "seconds": seconds,
        }
    w("### Idle CPU beside the limit, taking turns")
    w("")
    if not turns:
        w("*No idle turns: see the failed steps above.*")
        w("")
        return None
    seconds = statistics.median(t[n]["seconds"] for t in turns.values() for n in t)
    w("What decides the idle CPU target. Counts in prefixes of their own (above) differ by "
      "more than the target's 5 %% between rounds of the same program (see *Each round*): each "
      "prefix's wineserver and explorer settle their own way, and the machine's load changes "
      "from one count to the next. So the limit and the tool run in one fresh prefix, one "
      "wineserver, explorer and desktop for both (the tool started second, so its window is "
      "in front and active, as when it is started alone), both left 10 s to settle, then "
      "stopped (`SIGSTOP`) and run again in turns: %d turns, each counting %.1f s of the prefix "
      "left alone (*none*: both stopped), of the limit and of the tool, the order of the two "
      "changing each turn, each counted while the other is stopped and from half a second "
      "after it runs again (the ticks that fell due while it was stopped come at once, the "
      "same for both). A stopped program asks nothing of the wineserver, and the server "
      "re-arms a window's timer only when its tick is taken, so the stopped one costs it "
      "nothing: the wineserver's time in a program's count is that program's plus what "
      "*none* shows the prefix costs alone. The ratio is the geometric mean of the "
      "turn-by-turn ratios PalvexCF / limit (neighbouring counts, so that a slow stretch of "
      "the machine falls on both), with its 90 %% interval (Student's t over the logarithms "
      "of the ratios); it is met when the whole interval is at or below 1.05, not met when it "
      "is wholly above."
      % (len(turns), seconds))
    w("")

    def rate(name, key):
        values = [t[name][key] for t in turns.values() if name in t and t[name][key] is not None]
        return statistics.median(values) if values else None

    def pairs(key, minus_none=False):
        result = []
        for t in turns.values():
            if "tool" not in t or "limit" not in t:
                continue
            a, b = t["tool"][key], t["limit"][key]
            if a is None or b is None:
                continue
            if minus_none:
                if "none" not in t or t["none"]["server"] is None:
                    continue
                a, b = a - t["none"]["server"], b - t["none"]["server"]
            result.append((a, b))
        return result

    def interval_cell(interval):
        if interval is None:
            return "*unreadable*"
        r, low, high = interval
        return "%.3f (%.3f to %.3f, ±%.1f %%)" % (r, low, high, 100 * (high / low - 1) / 2)

    main = paired_ratio(pairs("both"))
    w("| figure (ms of CPU per s) | none | limit | PalvexCF.exe | PalvexCF / limit, paired "
      "(90 % interval) | target | |")
    w("|---|---:|---:|---:|---|---|---|")
    w("| the program's process + the wineserver | %s | %s | %s | %s | within 5 %% of the limit, "
      "its interval at most 1.05 | %s |"
      % ("%.3f" % rate("none", "server") if rate("none", "server") is not None else "-",
         "%.3f" % rate("limit", "both"), "%.3f" % rate("tool", "both"),
         interval_cell(main), decided(main, CPU_TO_LIMIT)))
    for key, label in (("prog", "of it the program's process"), ("server", "of it the wineserver")):
        w("| &nbsp;&nbsp;%s | %s | %.3f | %.3f | %s | | |"
          % (label, "%.3f" % rate("none", key) if key == "server" and rate("none", "server")
             is not None else "-", rate("limit", key), rate("tool", key),
             interval_cell(paired_ratio(pairs(key)))))
    beyond = paired_ratio(pairs("both", minus_none=True))
    w("| the process + the wineserver beyond *none* in the same turn | | | | %s | | |"
      % interval_cell(beyond))
    w("")
    if main is not None and 100 * (main[2] / main[1] - 1) / 2 > 3:
        w("**The interval is wider than ±3 %%** (±%.1f %%): more turns (`--idle-turns`) or "
          "longer ones (`--idle-turn-seconds`) are needed to decide the ratio that closely."
          % (100 * (main[2] / main[1] - 1) / 2))
        w("")
    w("<details><summary>Each turn</summary>")
    w("")
    w("| turn | program | process (ms/s) | wineserver (ms/s) | rest of the prefix (ms/s) "
      "| PalvexCF / limit, this turn |")
    w("|---:|---|---:|---:|---:|---:|")
    for number_, t in sorted(turns.items()):
        for name in ("none", "limit", "tool"):
            if name not in t:
                continue
            r = t[name]
            this = (rat_or_none(t["tool"]["both"], t["limit"]["both"])
                    if name == "tool" and "limit" in t else None)
            w("| %d | %s | %s | %s | %.2f | %s |"
              % (number_, NAMES.get(name, name),
                 "-" if name == "none" else ("*unreadable*" if r["prog"] is None else "%.3f" % r["prog"]),
                 "*unreadable*" if r["server"] is None else "%.3f" % r["server"], r["others"],
                 "-" if this is None else "%.3f" % this))
    w("")
    w("</details>")
    w("")
    requests_section(w, work)
    return main


def rat_or_none(a, b):
    return None if a is None or b is None or not b else a / b


def requests_section(w, work):
    """The wineserver's requests of each program's own threads in one traced
    idle minute, by name, the limit beside the tool."""
    own = {}  # name -> request -> per minute
    for line in read_lines(os.path.join(work, "wine", "requests.txt")):
        f = line.split()
        if len(f) == 4 and f[2] != "all-clients":
            own.setdefault(f[0], {})[f[2]] = int(f[3]) * 60 / float(f[1])
    w("#### What each asks of the wineserver in an idle minute")
    w("")
    if "tool" not in own or "limit" not in own:
        w("*No traced minute of both programs.*")
        w("")
        return
    w("Each program once more, alone in a prefix of its own whose wineserver traces every "
      "request (`wineserver -d1`), started and left 10 s to settle; then one idle stretch, "
      "its requests counted by name, of the program's own threads only (the trace names each "
      "client thread, and its first request gives its Linux thread id), scaled to 60 s. "
      "Tracing slows the wineserver, so this minute counts no CPU. What both ask: each "
      "`FindWindowA` one `get_window_children` and a `get_window_text` for each top-level "
      "window, each `GetAsyncKeyState` a `get_key_state`, each message taken a `get_message` "
      "and, when none waits, a `select`.")
    w("")
    w("| request | limit | PalvexCF.exe | PalvexCF − limit | what the tool's extra is for |")
    w("|---|---:|---:|---:|---|")
    names = sorted(set(own["tool"]) | set(own["limit"]),
                   key=lambda n: (-own["tool"].get(n, 0), n))
    said = {}  # an explanation already given -> the request it was given for
    for name in names:
        a, b = own["tool"].get(name, 0), own["limit"].get(name, 0)
        extra = a - b
        why = ""
        if extra >= 1:
            why = EXTRA_REQUESTS.get(name, "**not yet explained**")
            if why in said:
                why = "as `%s`" % said[why]
            else:
                said[why] = name
        w("| `%s` | %.0f | %.0f | %+.0f | %s |" % (name, b, a, extra, why))
    w("| all | %.0f | %.0f | %+.0f | |"
      % (sum(own["limit"].values()), sum(own["tool"].values()),
         sum(own["tool"].values()) - sum(own["limit"].values())))
    w("")


def marks_section(w, lines):
    """Where each start-up millisecond goes: the marks of the tool and labels."""
    starts = {}  # (program, round, cycle) -> {step: ms}
    for line in lines:
        f = line.split(None, 4)
        if len(f) == 5:
            starts.setdefault((f[2], f[0], f[1]), {})[f[4]] = float(f[3])
    if not starts:
        return
    w("### Where each start-up millisecond goes")
    w("")
    w("The tool and labels once more, from a build with start-up marks "
      "(`PALVEX_STARTUP_MARKS=ON`, `platform/windows/startup_marks.h`), started by the same "
      "timer in the same prefix, turn by turn: each program notes the performance counter "
      "at each step of its start, which the timer reads from shared memory once the window is "
      "shown and painted. *At* is the median over the starts of the milliseconds from just "
      "before `CreateProcessW` to the mark; *step* the median of the time since the "
      "program's previous mark; *the tool's extra* is, for each mark both programs make, the "
      "median over the cycles of how much more the tool took than labels since the mark "
      "before it that both make (paired, start by start). A step that labels does not have "
      "is the tool's alone, counted in the next mark both make.")
    w("")
    per = {}  # program -> list of {step: ms}
    for (program, _, _), marks in sorted(starts.items()):
        per.setdefault(program, []).append(marks)
    cycles = {}  # (round, cycle) -> program -> marks
    for (program, r, c), marks in starts.items():
        cycles.setdefault((r, c), {})[program] = marks

    def median_at(program, step):
        values = [m[step] for m in per.get(program, []) if step in m]
        return statistics.median(values) if values else None

    def median_step(program, step):
        values = []
        for m in per.get(program, []):
            if step not in m:
                continue
            before = [v for s, v in m.items() if v < m[step]]
            values.append(m[step] - max(before) if before else m[step])
        return statistics.median(values) if values else None

    order = sorted({s for m in per.get("tool", []) for s in m},
                   key=lambda s: median_at("tool", s))
    common = [s for s in order if median_at("labels", s) is not None]
    # A step of labels' alone goes just before the next step both make.
    for step in sorted({s for m in per.get("labels", []) for s in m} - set(order),
                       key=lambda s: median_at("labels", s)):
        later = [s for s in common if median_at("labels", s) >= median_at("labels", step)]
        order.insert(order.index(later[0]) if later else len(order), step)
    w("| step, ending at its mark | tool: at (ms) | tool: step (ms) | labels: at (ms) "
      "| labels: step (ms) | the tool's extra (ms) |")
    w("|---|---:|---:|---:|---:|---:|")
    previous = None
    for step in order:
        extra = ""
        if step in common:
            diffs = []
            for both in cycles.values():
                t, l = both.get("tool", {}), both.get("labels", {})
                if step in t and step in l and (previous is None or (previous in t and previous in l)):
                    d = t[step] - l[step]
                    if previous is not None:
                        d -= t[previous] - l[previous]
                    diffs.append(d)
            extra = "%+.1f" % statistics.median(diffs) if diffs else ""
            previous = step
        ta, ts = median_at("tool", step), median_step("tool", step)
        la, ls = median_at("labels", step), median_step("labels", step)
        w("| %s (`%s`) | %s | %s | %s | %s | %s |"
          % (STEP_NAMES.get(step, step), step, "" if ta is None else "%.1f" % ta,
             "" if ts is None else "%.1f" % ts, "" if la is None else "%.1f" % la,
             "" if ls is None else "%.1f" % ls, extra))
    w("")
    w("%d starts of the tool and %d of labels with marks." % (len(per.get("tool", [])),
                                                               len(per.get("labels", []))))
    w("")
    alone = [s for s in order if s in STEP_REASONS and median_at("labels", s) is None]
    if alone:
        w("The steps that are the tool's alone (median step, ms), and what each one is for:")
        w("")
        for step in alone:
            ts = median_step("tool", step)
            w("- `%s`, %s: %s." % (step, "-" if ts is None else "%.1f" % ts, STEP_REASONS[step]))
        w("")


def previous_breakdown(page):
    """The breakdown that the page being replaced recorded, with its commit, or None."""
    try:
        with open(page, encoding="utf-8") as f:
            text = f.read()
    except FileNotFoundError:
        return None
    m = re.search(r"<!-- %s (\{.*?\}) -->" % SIZE_MARK, text)
    if not m:
        return None
    try:
        return json.loads(m.group(1))
    except ValueError:
        return None


def size_section(w, size, previous, commit):
    """Where each byte of the exe goes, and what changed since the page before."""
    w("## Where the exe's bytes go")
    w("")
    if not size:
        w("*No breakdown of the exe in this run (see the failed steps above).*")
        w("")
        return
    total = size["bytes"]
    w("PalvexCF.exe is %d bytes (%.1f KiB; target under %d bytes, %s). Each section of the "
      "file is split among the input files that the linker's map (`-Wl,-Map`, "
      "`PALVEX_LINK_MAP=ON`) places in it, by `bench/size/exe_breakdown.py`; what the map "
      "places nowhere (the PE headers, alignment fill, each section rounded up to 512 bytes) "
      "is *headers and alignment*. Code counts with its unwind tables (`.eh_frame`), which "
      "keep every function of an object that is linked."
      % (total, total / 1024, SIZE_LIMIT_BYTES, "met" if total < SIZE_LIMIT_BYTES else
         "**not met**"))
    w("")
    before = previous.get("parts", {}) if previous else {}
    since = previous.get("commit") if previous else None
    parts = sorted(size["parts"].items(), key=lambda p: -p[1]["bytes"])
    names = [n for n, _ in parts] + [n for n in before if n not in size["parts"]]
    head = "| part | bytes | KiB | share |"
    rule = "|---|---:|---:|---:|"
    if previous:
        head += " since %s (bytes) |" % (since or "the page before")
        rule += "---:|"
    w(head)
    w(rule)
    for name in names:
        now = size["parts"].get(name, {"bytes": 0})["bytes"]
        row = "| %s | %d | %.1f | %.1f %% |" % (name, now, now / 1024, 100 * now / total)
        if previous:
            row += " %+d |" % (now - before.get(name, {"bytes": 0})["bytes"])
        w(row)
    row = "| **the exe** | **%d** | **%.1f** | 100 %% |" % (total, total / 1024)
    if previous:
        row += " **%+d** |" % (total - previous.get("bytes", 0))
    w(row)
    w("")
    if previous:
        grew = []
        for name in names:
            files_now = size["parts"].get(name, {}).get("files", {})
            files_then = before.get(name, {}).get("files", {})
            for f in set(files_now) | set(files_then):
                d = files_now.get(f, 0) - files_then.get(f, 0)
                if d:
                    grew.append((d, f))
        grew.sort(reverse=True)
        if grew:
            w("What changed since %s, file by file (bytes): " % (since or "the page before")
              + ", ".join("`%s` %+d" % (f, d) for d, f in grew if d > 0)
              + ("; smaller: " + ", ".join("`%s` %+d" % (f, d) for d, f in grew if d < 0)
                 if any(d < 0 for d, _ in grew) else "") + ".")
        else:
            w("No input file changed size since %s." % (since or "the page before"))
        w("")
    w("<details><summary>Each part, file by file</summary>")
    w("")
    w("| part | input file | bytes |")
    w("|---|---|---:|")
    for name, p in parts:
        for f, n in sorted(p["files"].items(), key=lambda x: -x[1]):
            w("| %s | `%s` | %d |" % (name, f, n))
    w("")
    w("</details>")
    w("")
    record = {"commit": commit, "bytes": total,
              "parts": {n: {"bytes": p["bytes"], "files": p["files"]} for n, p in parts}}
    w("<!-- %s %s -->" % (SIZE_MARK, json.dumps(record, sort_keys=True, separators=(",", ":"))))
    w("")

def read_reactions(work):
    """The reaction times, by the tool and by the limit: from the key-down, and
    beside them (the *_tick dicts) from the tick that first saw F9 down, of the
    GDI stand-in (direction -> [ms]) and of the full-screen ones (kind ->
    direction -> [ms]); and the limit's calls (kind -> direction -> [(switch,
    calls)])."""
    # Key-down figures by stand-in and direction, and beside them (the *_tick
    # dicts) the same presses from the tick that first saw F9 down.
    fullscreen, fullscreen_tick = {}, {}  # kind -> direction -> [ms]
    limit_fullscreen, limit_fullscreen_tick = {}, {}
    for name, keyed, ticked in (("fullscreen-times.txt", fullscreen, fullscreen_tick),
                                ("fullscreen-limit-times.txt", limit_fullscreen,
                                 limit_fullscreen_tick)):
        for line in read_lines(os.path.join(work, name)):
            f = line.split()
            if len(f) in (3, 4) and f[1] in ("minimize", "show"):
                keyed.setdefault(f[0], {}).setdefault(f[1], []).append(float(f[2]))
                if len(f) == 4:
                    ticked.setdefault(f[0], {}).setdefault(f[1], []).append(float(f[3]))
    times, limit_times = {}, {}
    times_tick, limit_times_tick = {}, {}
    for line in read_lines(os.path.join(work, "reaction-times.txt")):
        f = line.split()
        keyed, ticked = times, times_tick
        if f and f[0] == "limit":
            keyed, ticked, f = limit_times, limit_times_tick, f[1:]
        if len(f) in (2, 3):
            keyed.setdefault(f[0], []).append(float(f[1]))
            if len(f) == 3:
                ticked.setdefault(f[0], []).append(float(f[2]))
    limit_calls = {}  # kind -> direction -> [(switch, calls)]
    for line in read_lines(os.path.join(work, "limit-calls.txt")):
        f = line.split()
        if len(f) == 4 and f[1] in ("minimize", "show"):
            limit_calls.setdefault(f[0], {}).setdefault(f[1], []).append((float(f[2]),
                                                                          float(f[3])))
    return types.SimpleNamespace(
        times=times, limit_times=limit_times, times_tick=times_tick,
        limit_times_tick=limit_times_tick, fullscreen=fullscreen, fullscreen_tick=fullscreen_tick,
        limit_fullscreen=limit_fullscreen, limit_fullscreen_tick=limit_fullscreen_tick,
        limit_calls=limit_calls)


def intro_section(w, status):
    """The page's title, what measured it, and the steps that failed."""
    w("# Performance")
    w("")
    w("Measured by `scripts/bench`, which wrote this page: PalvexCF.exe as a whole under Wine, "
      "beside four reference programs built by the same cross build with the same compile and "
      "link options (`bench/reference/`), its reaction to F9 under Wine beside a GDI stand-in "
      "game and the full-screen ones, and the logic natively (`bench/logic/`). Every figure "
      "under Wine is given as a ratio to the *floor*, a program with a window and the tool's "
      "five timers (100 ms and 500 ms, 60 s, 1 s and 1 s, enabled as the tool enables them) "
      "whose ticks do nothing; memory and start-up also to *labels*, the floor plus the texts "
      "of the tool's window drawn in their fonts; idle CPU also to the *limit*, the floor plus "
      "exactly the system calls of the tool's ticks while no game is up (per 100 ms tick one "
      "`FindWindowA(NULL, \"CrossFire\")` and one `GetAsyncKeyState(VK_F9)`, per 1 s watcher "
      "tick one `FindWindowA`).")
    w("")
    if status:
        w("**Steps that failed in this run:**")
        w("")
        for line in status:
            w("- " + line)
        w("")


def machine_section(w, machine, load, commands):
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
    if load and max(int(l[2]) for l in load) > 0:
        w("Other Wine sessions (a long soak, other developers' Wine tests: up to %d wineservers "
          "besides ours) shared the machine during this run; every Wine figure below is taken "
          "from this run's own processes, but their load on the CPUs (and on X servers of their "
          "own) makes start-up and reaction times noisier than on an idle machine."
          % max(int(l[2]) for l in load))
    else:
        w("No other Wine session ran beside this run's own while the load was sampled.")
    w("")
    w("Commands:")
    w("")
    w("```sh")
    for line in commands:
        w(line)
    w("```")
    w("")


def idle_section(w, work, idle, startup, sizes):
    """The exe under Wine beside the reference programs: idle CPU, memory,
    start-up and size, each round in a fold."""
    w("## The exe under Wine, idle, with no game window")
    w("")
    rounds = len(idle.rounds.get("tool", []))
    seconds = statistics.median([r["seconds"] for r in idle.rounds.get("tool", [])] or [0])
    cycles = len({(r, c) for n in startup for r, c, _ in startup[n]})
    w("Each round starts with the start-ups, then each program runs idle in a fresh Wine prefix "
      "of its own (its own wineserver), one after the other, %d round%s (the order turns each "
      "round), in a 1024 x 768 virtual desktop of an Xvfb of the bench's own. Idle CPU is "
      "counted over %.1f s once the program's CPU has settled (at least 10 s after it started): "
      "the CPU time of the program's own Linux process plus that of its prefix's wineserver, as "
      "`utime+stime` of `/proc/PID/stat` (10 ms clock ticks) and, finer, as the sum of its "
      "threads' `/proc/PID/task/*/schedstat` (ns), each read from the same process at both ends "
      "of the count (same pid and start time, no thread of the first reading gone by the "
      "second); a figure that cannot be read so is shown as *unreadable* and fails the bench, "
      "never counted as 0. Figures are medians over the rounds, in ms of CPU per second "
      "(0.1 ms/s = 0.01 %% of one core). Peak memory is the program process's `VmHWM` at the "
      "end of the count. Start-up is `bench/wine/startup_timer.exe` in the same desktop, in a "
      "fresh prefix of each round's own: it starts the programs start by start (%d cycles in "
      "all, each program once a cycle, the order turning by one each cycle and each round, so "
      "that a burst of load falls on all of them alike), each from just before `CreateProcessW` "
      "to the program's first visible top-level window, polled every millisecond, each copy "
      "ended before the next one starts. A start-up ratio is the median over the cycles of the "
      "ratio of the two programs' starts in that cycle (paired), beside the ratio of the two "
      "medians."
      % (rounds, "" if rounds == 1 else "s", seconds, cycles))
    w("")
    w("*labels* is the floor plus every text the tool's window shows (the captions of its "
      "labels, check boxes and button, the contents of its text boxes, its title), drawn with "
      "`DrawTextW` in its place, colour and font from `Form1Design()` "
      "(`app/form1_design`), in a window of Form1's size and background: what the text "
      "itself costs (its Chinese fonts above all). PalvexCF / labels is what the tool's own "
      "code costs beyond that text.")
    w("")
    unreadable_lines = read_lines(os.path.join(work, "wine", "unreadable.txt"))
    unreadable = bool(unreadable_lines)

    def cell(value, fmt):
        return "*unreadable*" if value is None else fmt % value

    def rat(a, b):
        if a is None or b is None or not b:
            return None
        return a / b

    def verdict(value, limit):
        return "**not met: unreadable**" if value is None else met(value <= limit)

    if not idle.complete():
        w("*No complete idle figures: see the failed steps above.*")
        w("")
    else:
        order = ("floor", "labels", "limit", "tool")
        w("| figure | floor | labels | limit | PalvexCF.exe | PalvexCF / floor | PalvexCF / labels "
          "| PalvexCF / limit | target | |")
        w("|---|---:|---:|---:|---:|---:|---:|---:|---|---|")
        for key, label, fmt in (("ticks_ms", "idle CPU, utime+stime (ms/s)", "%.2f"),
                                ("ns_ms", "idle CPU, schedstat (ms/s)", "%.3f")):
            v = {n: idle.median(n, key) for n in order}
            ratios = [rat(v["tool"], v[n]) for n in ("floor", "labels", "limit")]
            # Between prefixes of their own the ratio to the limit is too
            # noisy to decide the target: the turns below decide it.
            w("| %s | %s | %s | %s | %s | %s | %s | %s | within 5 %% of the limit: decided "
              "in turns, below | |"
              % ((label,) + tuple(cell(v[n], fmt) for n in order)
                 + tuple(cell(r, "%.2f") for r in ratios)))
        for key, label in (("prog_ns_ms", "of it the program's process"),
                           ("server_ns_ms", "of it the wineserver")):
            v = {n: idle.median(n, key) for n in order}
            w("| &nbsp;&nbsp;%s (ms/s) | %s | %s | %s | %s | %s | %s | %s | | |"
              % ((label,) + tuple(cell(v[n], "%.3f") for n in order)
                 + tuple(cell(rat(v["tool"], v[n]), "%.2f") for n in ("floor", "labels", "limit"))))
        v = {n: idle.median(n, "hwm_kb") for n in order}
        mb = {n: None if v[n] is None else v[n] / 1024 for n in order}
        w("| peak memory, VmHWM (MB) | %s | %s | %s | %s | %s | %s | | within 10 %% of labels | %s |"
          % (tuple(cell(mb[n], "%.1f") for n in order)
             + (cell(rat(v["tool"], v["floor"]), "%.2f"), cell(rat(v["tool"], v["labels"]), "%.2f"),
                verdict(rat(v["tool"], v["labels"]), MEMORY_TO_LABELS))))
        st = {n: statistics.median([ms for _, _, ms in startup[n]]) if startup.get(n) else None
              for n in order}
        by_cycle = {n: {(r, c): ms for r, c, ms in startup.get(n, [])} for n in order}

        def paired(a, b):
            pairs = [by_cycle[a][k] / by_cycle[b][k] for k in by_cycle[a] if k in by_cycle[b]]
            return statistics.median(pairs) if pairs else None

        w("| start-up, median (ms) | %s | %s | %s | %s | %s | %s | | within 10 %% of labels "
          "(paired) | %s |"
          % (tuple(cell(st[n], "%.0f") for n in order)
             + (cell(paired("tool", "floor"), "%.2f"), cell(paired("tool", "labels"), "%.2f"),
                verdict(paired("tool", "labels"), STARTUP_TO_LABELS))))
        w("| &nbsp;&nbsp;ratio of the medians | | | | | %s | %s | | | |"
          % (cell(rat(st["tool"], st["floor"]), "%.2f"), cell(rat(st["tool"], st["labels"]), "%.2f")))
        if sizes:
            sz = {n: int(sizes[n]) / 1024 if n in sizes else None for n in order}
            w("| exe size (KiB) | %s | %s | %s | %s | %s | %s | | under 200 KiB | %s |"
              % (tuple(cell(sz[n], "%.1f") for n in order)
                 + (cell(rat(sz["tool"], sz["floor"]), "%.2f"),
                    cell(rat(sz["tool"], sz["labels"]), "%.2f"),
                    met(sz["tool"] is not None and sz["tool"] * 1024 < SIZE_LIMIT_BYTES))))
        if unreadable:
            w("")
            w("**Figures that could not be read** (each makes `scripts/bench` exit non-zero):")
            w("")
            for line in unreadable_lines:
                w("- " + line)
        w("")
        turns_section(w, work)
        memory = memory_breakdown(work)
        if memory:
            w("")
            w("Of the resident memory at the end (median over the rounds, MB): "
              + "; ".join("%s %.1f anonymous, %.1f file-backed" % (NAMES[n], a / 1024, f / 1024)
                          for n, (a, f) in memory.items())
              + ". The files that hold the most of PalvexCF.exe's, in its last round: "
              + ", ".join("`%s` %.1f MB" % (os.path.basename(path), kb / 1024)
                          for kb, path in top_files(work, "tool")[:5])
              + "; of labels': "
              + ", ".join("`%s` %.1f MB" % (os.path.basename(path), kb / 1024)
                          for kb, path in top_files(work, "labels")[:3]) + ".")
        w("")
        w("Start-up over all %d starts per program: " % len(startup.get("tool", [])) + "; ".join(
            "%s %.0f to %.0f ms (90th percentile %.0f)"
            % (NAMES[n], min(ms for _, _, ms in startup[n]), max(ms for _, _, ms in startup[n]),
               percentile([ms for _, _, ms in startup[n]], 90))
            for n in order if startup.get(n)) + ". floor and limit run the same code until "
            "their first tick, so their paired ratio (limit / floor %s) shows how far a start-up "
            "ratio can be trusted on this machine in this run; labels / floor %s is what the text "
            "costs." % (cell(paired("limit", "floor"), "%.2f"), cell(paired("labels", "floor"), "%.2f")))
        w("")
        marks_section(w, read_lines(os.path.join(work, "wine", "marks.txt")))
        memory_difference(w, work)
        w("<details><summary>Each round</summary>")
        w("")
        w("| round | program | utime+stime (ms/s) | schedstat: process + wineserver (ms/s) "
          "| rest of the prefix (ms/s) | VmHWM (MB) | start-up median (ms) | PalvexCF / it, "
          "paired, this round |")
        w("|---:|---|---:|---:|---:|---:|---:|---:|")
        for name in order:
            for r in idle.rounds[name]:
                starts = [ms for rr, _, ms in startup.get(name, []) if rr == r["round"]]
                pairs = [by_cycle["tool"][k] / by_cycle[name][k] for k in by_cycle[name]
                         if k[0] == r["round"] and k in by_cycle["tool"]]
                w("| %d | %s | %s | %s + %s | %.2f | %s | %s | %s |"
                  % (r["round"], NAMES[name], cell(r["ticks_ms"], "%.2f"),
                     cell(r["prog_ns_ms"], "%.3f"), cell(r["server_ns_ms"], "%.3f"),
                     r["others_ms"], cell(None if r["hwm_kb"] is None else r["hwm_kb"] / 1024, "%.1f"),
                     "%.0f" % statistics.median(starts) if starts else "-",
                     "%.2f" % statistics.median(pairs) if pairs and name != "tool" else "-"))
        w("")
        w("The rest of the prefix (explorer hosting the desktop, services, winedevice and the "
          "like) is not counted in the figures above; it is the same for every program.")
        w("")
        w("</details>")
        w("")


def reaction_intro(w, commands):
    """How the presses are made and timed, and the stand-ins."""
    w("Before each key-down (`SendInput`) the driver pauses at random (0 to 299 ms in "
      "every reaction scenario), so that presses fall anywhere in the tool's 100 ms poll, then polls every "
      "millisecond. F9 is held and released as in the F9 tests, and the driver waits for the "
      "delayed click after each minimize.")
    w("")
    w("Most of a reaction is not the tool's: the wait for its next look at F9 (0 to 100 ms), "
      "Wine's display switch and the game's own minimize or reset. So each scenario presses "
      "the *reaction limit* beside the tool (`bench/reference/reaction_limit.cpp`): a program "
      "that polls F9 every 100 ms as the tool does and on F9 makes exactly the tool's calls in "
      "the tool's order (`IsHungAppWindow` and `CloseWindow`, with C1 checked the display "
      "switch, `SetForegroundWindow` and `SetFocus`, `ShowWindow(SW_MINIMIZE)` and the delayed "
      "click; the switch to 800 x 600, `IsHungAppWindow` and `ShowWindow(SW_SHOWMAXIMIZED)`, "
      "the click; the steps of `bench/reference/press_steps.h`, which the logic bench checks "
      "against the tool's press; a switch being the "
      "tool's `EnumDisplaySettingsA` over every mode, then `ChangeDisplaySettingsA`), and "
      "nothing else. The two run in the same session with the same stand-in, taking turns in "
      "blocks of %s presses each way (each block a fresh start of its program and game, the "
      "display back at 1024 x 768), pressed with the same random pauses, so that a burst of "
      "load falls on both alike."
      % (dict(line.split("=", 1) for line in
              " ".join(commands).split() if line.startswith("PALVEX_REACTION_BLOCK=")
              ).get("PALVEX_REACTION_BLOCK", "5")))
    w("")
    w("Each press is timed twice. *From the key-down* is what the player feels, the wait for "
      "the poll included. *From the tick* leaves that wait out: it starts when the program's "
      "thread takes the Timer1 tick that first finds F9 down from its queue, as a hook of the "
      "tests' own inside the program marks it (`tests/wine/tick_hook.cpp`, loaded into the "
      "tool and into the limit alike: it notes each Timer1 tick's start and wraps the "
      "program's import of `GetAsyncKeyState` to see which tick first reads F9 down), on the "
      "performance counter that the driver and the games read too. The target is on the "
      "figure from the tick: the tool's median within 5 % of the limit's, with its ratio's "
      "90 % interval below 1.05: **met**; anything else is **not met**, with the reason. The "
      "figures from the key-down stay beside it, for players.")
    w("")
    w("- *GDI stand-in* (`tests/standin_game/standin_game.cpp`, the driver's `reaction` "
      "scenario, `tests/wine/scenario_reaction.cpp`): minimize is the game window iconic, "
      "show is it maximized: from the key-down, as the driver sees the window's state "
      "(`IsIconic`, `IsZoomed`, polled every millisecond); from the tick, as the game's window "
      "is told so (its `WM_SIZE`, `SIZE_MINIMIZED` or `SIZE_MAXIMIZED`, to the microsecond: a "
      "minimize takes some 5 ms from the tick, and the driver's polls see a window's state "
      "only on Wine's millisecond steps).")
    w("- *Full-screen stand-ins* (Direct3D 9, DXGI and a mode-setter, each with its scenario "
      "of the driver): what a player feels. Minimize is the game iconic with the desktop back "
      "at its mode, as the driver sees them (polled every millisecond); show is the first "
      "frame the game presents after its reset (or re-entry into full screen), as the game "
      "reports it (`tests/standin_game/fullscreen_protocol.h`, whole milliseconds). These come "
      "from the driver's scenarios `fullscreen-reaction-KIND` (`tests/wine/scenario_reaction.cpp`), "
      "one run each of as many press pairs as the GDI scenario, with the same random pause "
      "before each key-down; each press is checked as in the F9 tests `fullscreen-KIND` "
      "(`tests/wine/scenario_fullscreen.cpp`: the device lost and reset, the display's mode, "
      "the delayed click, the click on the game).")
    w("")


def reaction_table(w, series, limits, ticked, kinds, limit_calls, presses):
    """The reaction rows, the tool beside the limit. Returns the rows with
    fewer than presses figures ("stand-in direction"), the rows' interval
    half-widths and the tool's figures for players."""
    short = []  # "stand-in direction" with fewer than presses figures
    w("| stand-in | direction | presses, tool + limit | from the key-down: median, tool / "
      "limit (ms) | ratio (90 % interval) | from the tick: median, tool / limit (ms) | ratio "
      "(90 % interval) | target | |")
    w("|---|---|---:|---:|---:|---:|---:|---|---|")
    players = []
    widths = []  # (row, half-width of the interval from the tick, of the key-down one)
    for title, t in series:
        for direction, label in (("minimize", "F9 minimizes the game"),
                                 ("show", "F9 shows the game")):
            v = t.get(direction, [])
            lv = limits[title].get(direction, [])
            tv = ticked[title][0].get(direction, [])
            ltv = ticked[title][1].get(direction, [])
            if len(v) < presses or len(lv) < presses:
                short.append("%s %s" % (title, direction))
            if not v or not lv:
                w("| %s | %s | %d + %d | | | | | from the tick, within 5 %% of the limit "
                  "| **missing** |" % (title, label, len(v), len(lv)))
                continue
            med, p95, mx = statistics.median(v), percentile(v, 95), max(v)
            lmed = statistics.median(lv)
            mi = ratio_interval(v, lv, statistics.median)
            tick_cells = "| |"
            tick_ratio, ti = None, None
            if tv and ltv:
                tmed, ltmed = statistics.median(tv), statistics.median(ltv)
                ti = ratio_interval(tv, ltv, statistics.median)
                tick_ratio = ratio(tmed, ltmed)
                tick_cells = "| %.2f / %.2f | %.3f (%.3f to %.3f) |" % (
                    tmed, ltmed, tick_ratio, ti[0], ti[1])
                widths.append(("%s, %s" % (title, direction), (ti[1] - ti[0]) / 2,
                               (mi[1] - mi[0]) / 2))
            if len(v) < presses or len(lv) < presses:
                verdict_text = "**not met** (only %d + %d presses, fewer than %d)" % (
                    len(v), len(lv), presses)
            elif len(tv) < len(v) or len(ltv) < len(lv):
                verdict_text = "**not met** (%d + %d presses timed from the tick, of %d + %d)" % (
                    len(tv), len(ltv), len(v), len(lv))
            elif tick_ratio <= REACTION_TO_LIMIT and ti[1] < REACTION_TO_LIMIT:
                verdict_text = "met"
            elif tick_ratio > REACTION_TO_LIMIT:
                verdict_text = "**not met** (the ratio is above 1.05)"
            else:
                verdict_text = "**not met** (the interval reaches 1.05)"
            w("| %s | %s | %d + %d | %.1f / %.1f | %.2f (%.2f to %.2f) %s from the tick, "
              "within 5 %% of the limit | %s |"
              % (title, label, len(v), len(lv), med, lmed, ratio(med, lmed), mi[0], mi[1],
                 tick_cells, verdict_text))
            calls = limit_calls.get(kinds[title], {}).get(direction, [])
            players.append((title, label, med, p95, mx, lmed, calls, title == "GDI" and
                            direction == "minimize"))
    w("")
    return short, widths, players


def interval_widths(w, widths, presses):
    """Why the rows were decided with that many presses."""
    if widths:
        widest = max(widths, key=lambda x: x[1])
        tick_half = statistics.median(x[1] for x in widths)
        key_half = statistics.median(x[2] for x in widths)
        # Presses that would bring the widest interval to +-2.5 %, from the
        # 1 / sqrt(N) of a median's spread.
        needed = math.ceil(presses * (widest[1] / 0.025) ** 2)
        if widest[1] < REACTION_TO_LIMIT - 1:
            reach = ("so a row is met when the tool's median from the tick is within about "
                     "%.1f %% of the limit's, and not met when it is 5 %% or more beyond it"
                     % (100 * (REACTION_TO_LIMIT - 1 - widest[1])))
        else:
            reach = ("too wide for the widest rows: a tool at the limit may come out not met "
                     "there, and more presses are needed")
        w("A ratio's interval is its 90 %% bootstrap interval (each program's presses "
          "resampled 2000 times). The rows were decided with %d presses each way per program "
          "(`--presses`, with the tool and the limit taking turns as above). Why that many: "
          "from the tick, the intervals at %d presses are ±%.1f %% wide (the median over the "
          "rows), the widest ±%.1f %% (%s), %s. A median's spread shrinks as 1 / √N: ±2.5 %% "
          "for the widest row would take about %d presses, and a quarter of these presses "
          "would double every width. The key-down figures cannot decide a row at any "
          "practical N: the wait for the next poll alone spreads their medians by about "
          "100 / (2 √N) ms, and their ratios' intervals here are ±%.0f %% wide (the median "
          "over the rows)."
          % (presses, presses, 100 * tick_half, 100 * widest[1], widest[0], reach, needed,
             100 * key_half))
        w("")
    w("What the tool's tick does beyond the limit's is its own logic, `Timer1/press` in the "
      "logic's table below (well under a microsecond); the rest of a figure from the tick is "
      "Wine's and the game's own time, which falls on both programs alike.")
    w("")


def players_table(w, players):
    """The tool's absolute figures, and what the limit's median is made of."""
    if players:
        w("For players, the tool's absolute figures, and what the limit's median is made of "
          "(ms). *The poll*: a key-down waits for the next look at F9, 0 to 100 ms, half a "
          "poll at the median. *The display switch*: the limit's own `EnumDisplaySettingsA` and "
          "`ChangeDisplaySettingsA`, timed in its tick (median of its presses); a GDI minimize "
          "is reached at `CloseWindow`, before the switch. *The whole tick*: all of the limit's "
          "calls in that tick, the switch among them. *After the tick*: what remains of the "
          "limit's median, the game's own reset and first frame and Wine's delivery of them; "
          "none where the row is reached inside the tick (a full-screen game is iconic with "
          "the desktop's mode back before the tick's last calls return). Estimates from "
          "medians: they need not add up press by press.")
        w("")
        w("| stand-in | direction | tool: median / 95th percentile / max | limit: median "
          "| the poll | the display switch | the whole tick | after the tick |")
        w("|---|---|---:|---:|---:|---:|---:|---:|")
        for title, label, med, p95, mx, lmed, calls, before_switch in players:
            poll = POLL_MS / 2
            if calls:
                switch = statistics.median(c[0] for c in calls)
                tick = statistics.median(c[1] for c in calls)
                after = lmed - poll - tick
                w("| %s | %s | %.1f / %.1f / %.1f | %.1f | %.0f | %s | %.1f | %s |"
                  % (title, label, med, p95, mx, lmed, poll,
                     "- (%.1f, after the reach)" % switch if before_switch else "%.1f" % switch,
                     tick, "%.0f" % after if after > 0 else "none"))
            else:
                w("| %s | %s | %.1f / %.1f / %.1f | %.1f | %.0f | | | |"
                  % (title, label, med, p95, mx, lmed, poll))
        w("")


def reaction_section(w, work, r, presses, png, commands):
    """The reaction to F9 under Wine beside the reaction limit, its histogram
    in png. Returns the rows with fewer than presses figures."""
    times, times_tick, limit_times, limit_times_tick = (r.times, r.times_tick, r.limit_times,
                                                        r.limit_times_tick)
    fullscreen, fullscreen_tick = r.fullscreen, r.fullscreen_tick
    limit_fullscreen, limit_fullscreen_tick = r.limit_fullscreen, r.limit_fullscreen_tick
    w("## Reaction to F9 under Wine")
    w("")
    reaction_intro(w, commands)
    series = [("GDI", times)]
    for kind, title in FULLSCREEN:
        series.append((title, fullscreen.get(kind, {})))
    missing = [title for title, t in series[1:] if not any(t.values())]
    limits = {"GDI": limit_times}
    ticked = {"GDI": (times_tick, limit_times_tick)}
    kinds = {"GDI": "gdi"}
    for kind, title in FULLSCREEN:
        limits[title] = limit_fullscreen.get(kind, {})
        ticked[title] = (fullscreen_tick.get(kind, {}), limit_fullscreen_tick.get(kind, {}))
        kinds[title] = kind
    short, widths, players = reaction_table(w, series, limits, ticked, kinds, r.limit_calls,
                                            presses)
    interval_widths(w, widths, presses)
    players_table(w, players)
    fullscreen_info = read_lines(os.path.join(work, "fullscreen.txt"))
    if missing:
        w("**Missing: the reaction times of the %s stand-in%s.** %s"
          % (", ".join(missing), "" if len(missing) == 1 else "s",
             "Their scenario gave none (see below and the failed steps above). None of their "
             "figures here is made up."))
        w("")
    if fullscreen_info:
        w("The full-screen stand-ins at this commit, and the runs:")
        w("")
        w("```")
        for line in fullscreen_info:
            w(line)
        w("```")
        w("")
    switch = times.get("switch", [])
    if switch and times.get("show"):
        w("Of a GDI show, the display switch that comes first: from key-down to the "
          "`WM_DISPLAYCHANGE` that reaches the driver, median %.0f ms, 95th percentile %.0f "
          "ms, max %.0f ms (to the millisecond); the rest, to the game maximized, median %.0f "
          "ms. A minimize has no such step before the game's window changes."
          % (statistics.median(switch), percentile(switch, 95), max(switch),
             statistics.median(times["show"]) - statistics.median(switch)))
        w("")
    if any(any(t.get(d) for d in ("minimize", "show")) for _, t in series):
        histogram_png([(title, {d: t.get(d, []) for d in ("minimize", "show")})
                       for title, t in series], png, limits)
        w("![Histogram of the reaction times](%s)" % os.path.basename(png))
        w("")
    else:
        w("*No reaction times: see the failed steps above.*")
        w("")
    return short


def logic_section(w, logic):
    w("## The logic, natively")
    w("")
    if logic:
        w(logic)
    else:
        w("*`bench/logic/run` wrote no `logic.md` in this run (see the failed steps above): "
          "no native figures of the logic.*")
    w("")


def quoted_figures(w, machine, fullscreen, sizes):
    # What other pages quote from this one (bench/quote_figures.py writes it
    # into them): the tool's full-screen medians, its size, the commit.
    medians = [statistics.median(v) for kind, _ in FULLSCREEN
               for v in fullscreen.get(kind, {}).values() if v]
    quoted = {"commit": dict(machine).get("commit", "?").split()[0]}
    if medians:
        quoted["fullscreen_median_min_s"] = "%.2f" % (min(medians) / 1000)
        quoted["fullscreen_median_max_s"] = "%.2f" % (max(medians) / 1000)
    if "tool" in sizes:
        quoted["exe_kib"] = "%.1f" % (int(sizes["tool"]) / 1024)
    w("<!-- quoted-figures %s -->" % json.dumps(quoted, sort_keys=True))
    w("")


def main():
    if len(sys.argv) not in (4, 5) or (len(sys.argv) == 5 and not sys.argv[4].isdigit()):
        sys.exit(__doc__)
    work, page, png = sys.argv[1:4]
    presses = int(sys.argv[4]) if len(sys.argv) == 5 else MIN_PRESSES
    machine = [line.split(": ", 1) for line in read_lines(os.path.join(work, "machine.txt"))]
    commands = read_lines(os.path.join(work, "commands.txt"))
    status = read_lines(os.path.join(work, "status.txt"))
    sizes = dict(line.split() for line in read_lines(os.path.join(work, "sizes.txt")))
    idle = Idle(read_lines(os.path.join(work, "wine", "idle.txt")))
    startup = {}  # program -> [(round, cycle, ms)]
    for line in read_lines(os.path.join(work, "wine", "startup.txt")):
        f = line.split()
        if len(f) == 4:
            startup.setdefault(f[2], []).append((int(f[0]), int(f[1]), float(f[3])))
    load = [line.split() for line in read_lines(os.path.join(work, "load.txt"))]
    size_path = os.path.join(work, "size.json")
    size = json.load(open(size_path, encoding="utf-8")) if os.path.exists(size_path) else None
    previous = previous_breakdown(page)
    logic_path = os.path.join(work, "logic", "logic.md")
    logic = open(logic_path, encoding="utf-8").read().strip() if os.path.exists(logic_path) else None

    out = []
    w = out.append
    intro_section(w, status)
    machine_section(w, machine, load, commands)
    idle_section(w, work, idle, startup, sizes)
    size_section(w, size, previous, dict(machine).get("commit"))
    r = read_reactions(work)
    short = reaction_section(w, work, r, presses, png, commands)
    logic_section(w, logic)
    quoted_figures(w, machine, r.fullscreen, sizes)
    with open(page, "w", encoding="utf-8") as f:
        f.write("\n".join(out))
    if short:
        print("report.py: fewer than %d reaction times: %s" % (presses, ", ".join(short)),
              file=sys.stderr)
    if read_lines(os.path.join(work, "wine", "unreadable.txt")):
        print("report.py: figures that could not be read: written as unreadable", file=sys.stderr)
    if short or read_lines(os.path.join(work, "wine", "unreadable.txt")):
        sys.exit(3)


if __name__ == "__main__":
    main()