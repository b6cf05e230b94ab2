#!/usr/bin/env python3
"""Writes the figures that other pages quote from docs/PERFORMANCE.md into
them, so that each quote is the page's own and is regenerated with it.

  bench/quote_figures.py PAGE FILE...

PAGE (written by bench/wine/report.py) records its quotable figures in an
HTML comment "<!-- quoted-figures {JSON} -->". In each FILE, every
"<!-- figure:NAME -->TEXT<!-- /figure -->" gets the figure NAME as its TEXT.
Exits 1, changing nothing, when the page has no record or a FILE names a
figure that the record does not have.
"""
import json
import re
import sys

RECORD = re.compile(r"<!-- quoted-figures (\{.*?\}) -->")
QUOTE = re.compile(r"(<!-- figure:([a-z0-9_]+) -->)(.*?)(<!-- /figure -->)", re.S)


def main():
    if sys.argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    page, files = sys.argv[1], sys.argv[2:]
    with open(page, encoding="utf-8") as f:
        m = RECORD.search(f.read())
    if not m:
        sys.exit("quote_figures: %s records no quotable figures" % page)
    figures = json.loads(m.group(1))
    texts = {}
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = f.read()
        missing = sorted({name for _, name, _, _ in QUOTE.findall(text) if name not in figures})
        if missing:
            sys.exit("quote_figures: %s quotes %s, which %s does not give"
                     % (path, ", ".join(missing), page))
        texts[path] = QUOTE.sub(lambda q: q.group(1) + str(figures[q.group(2)]) + q.group(4),
                                text)
    for path, text in texts.items():
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
