#!/usr/bin/env python3
"""Writes 使用说明.txt, what a player reads in the zip, for scripts/release.

    release_notes.py README VERSION OUT [ZIP_NAME]
    release_notes.py --help      this text

Takes the README's section between its two player-notes marks and writes it as
the plain text that Notepad shows: a first line "PalvexCF VERSION", then the
section without Markdown. A heading loses its hashes; a code fence's lines
(with their language word) go, and the lines between them stay, indented by
four spaces so that each command stands on a line of its own; backticks and **
go; a link [text](target) becomes "text (target)", or "text" where the two are
the same; HTML comments go. The README names the zip with a placeholder
(PalvexCF-版本号.zip, PalvexCF-VERSION.zip); the notes name it as it is,
ZIP_NAME (by default PalvexCF-VERSION.zip with the version given), so that the
player can copy the certutil line as it stands. The file is UTF-8 with a byte-order mark and CRLF
line ends, which every Notepad since Windows 7 opens as UTF-8.
"""

import re
import sys

START = "<!-- player-notes"
END = "<!-- end of player-notes -->"
PLACEHOLDERS = ("PalvexCF-版本号.zip", "PalvexCF-VERSION.zip")
FENCE = re.compile(r"^\s*(```|~~~)")
LINK = re.compile(r"\[([^\]]*)\]\(([^)\s]*)\)")
COMMENT = re.compile(r"<!--.*?-->")


def section(readme):
    lines = readme.splitlines()
    starts = [i for i, line in enumerate(lines) if line.startswith(START)]
    ends = [i for i, line in enumerate(lines) if line.startswith(END)]
    if len(starts) != 1 or len(ends) != 1 or ends[0] < starts[0]:
        sys.exit("release_notes.py: the README needs one player-notes section, marked at both ends")
    return lines[starts[0] + 1 : ends[0]]


def plain(line):
    line = COMMENT.sub("", line)
    line = re.sub(r"^#{1,6}\s+", "", line)
    line = line.replace("**", "").replace("`", "")
    return LINK.sub(lambda m: m[1] if m[1] == m[2] else f"{m[1]} ({m[2]})", line)


def notes(readme, version, zip_name):
    out = [f"PalvexCF {version}", ""]
    in_code = False
    for line in section(readme):
        if FENCE.match(line):
            in_code = not in_code
            continue
        if in_code:
            out.append(("    " + line).rstrip())
        elif COMMENT.fullmatch(line.strip()):
            continue
        else:
            out.append(plain(line).rstrip())
    if in_code:
        sys.exit("release_notes.py: a code fence in the player notes is never closed")
    text = "\n".join(out).strip("\n")
    for placeholder in PLACEHOLDERS:
        text = text.replace(placeholder, zip_name)
    # One blank line at most between paragraphs, where a fence stood too.
    text = re.sub(r"\n{3,}", "\n\n", text)
    return text + "\n"


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(argv) not in (4, 5):
        sys.exit("usage: release_notes.py README VERSION OUT [ZIP_NAME] (see --help)")
    readme_path, version, out_path = argv[1:4]
    zip_name = argv[4] if len(argv) == 5 else f"PalvexCF-{version}.zip"
    with open(readme_path, encoding="utf-8") as f:
        text = notes(f.read(), version, zip_name)
    with open(out_path, "wb") as f:
        f.write(b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8"))


if __name__ == "__main__":
    main(sys.argv)
