#!/usr/bin/env python3
"""check_notes.py ZIP VERSION [ZIP_NAME]: 使用说明.txt, read from ZIP as it is stored
there, is the plain text that Notepad shows a player.

It must begin with a UTF-8 byte-order mark and "PalvexCF VERSION", be UTF-8
throughout, end every line in CRLF, carry no Markdown on any line (a heading's
hashes, a code fence or the language word it leaves, a backtick, an asterisk,
__ emphasis, link syntax, an HTML comment or tag, a backslash escape, a table
row), name the zip by its real name ZIP_NAME (by default PalvexCF-VERSION.zip)
wherever it names it,
and give the certutil command, wherever it gives it, on a line of its own, to
be copied as it stands.
Each fault is printed as FAIL with the line it is on; the exit status is 1 if
there is any, 0 (and nothing printed) if there is none.
"""

import re
import sys
import zipfile

NOTES = "使用说明.txt"

# (what, pattern) for one line of the text, without its CRLF.
MARKDOWN = [
    ("a heading's hashes", re.compile(r"^\s*#{1,6}(\s|$)")),
    ("a code fence", re.compile(r"^\s*(```|~~~)")),
    (
        "a code fence's language word",
        re.compile(r"^\s*(bat|batch|cmd|sh|bash|shell|console|powershell|ps1?|pwsh|text|txt)\s*$"),
    ),
    ("a backtick", re.compile(r"`")),
    ("an asterisk", re.compile(r"\*")),
    ("__ emphasis", re.compile(r"__")),
    ("link syntax", re.compile(r"\]\(|\]\[|!\[|^\s*\[[^\]]+\]:|<https?://")),
    ("an HTML comment", re.compile(r"<!--|-->")),
    ("an HTML tag", re.compile(r"</?[A-Za-z][A-Za-z0-9]*(\s[^<>]*)?/?>")),
    ("a backslash escape", re.compile(r"\\[!-/:-@\[-`{-~]")),
    ("a table row", re.compile(r"^\s*\|.*\|\s*$")),
]


def notes_bytes(zip_path):
    # The name is stored in GBK, which Python's zipfile reads as CP437.
    with zipfile.ZipFile(zip_path) as z:
        for info in z.infolist():
            if info.orig_filename.encode("cp437") == NOTES.encode("gbk"):
                return z.read(info)
    return None


def faults(data, version, zip_name):
    """Every fault of the notes' bytes, each a line of text."""
    found = []
    if not data.startswith(b"\xef\xbb\xbf"):
        found.append("the text does not begin with a UTF-8 byte-order mark")
    else:
        data = data[3:]
    try:
        text = data.decode("utf-8")
    except UnicodeDecodeError as e:
        return found + [f"not UTF-8 at byte {e.start}"]
    if not text.endswith("\r\n"):
        found.append("the last line does not end in CRLF")
    lines = text.split("\r\n")
    if lines[-1] == "":
        lines.pop()
    certutil = f"certutil -hashfile {zip_name} SHA256"
    if not lines or lines[0] != f"PalvexCF {version}":
        found.append(f'line 1 is not "PalvexCF {version}"')
    for number, line in enumerate(lines, 1):
        where = f"line {number}"
        if "\n" in line or "\r" in line:
            found.append(f"{where} does not end in CRLF: {line!r}")
            continue
        for what, pattern in MARKDOWN:
            if pattern.search(line):
                found.append(f"{where} has Markdown, {what}: {line}")
        for name in re.findall(r"PalvexCF-\S*?\.zip", line):
            if name != zip_name:
                found.append(f"{where} names the zip {name}, not {zip_name}: {line}")
        if "certutil -hashfile" in line and line.strip() != certutil:
            found.append(f'{where} gives certutil but not "{certutil}" alone: {line}')
    if not any(line.strip() == certutil for line in lines):
        found.append(f'no line gives "{certutil}" alone')
    return found


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return 0
    if len(argv) not in (3, 4):
        sys.exit("usage: check_notes.py ZIP VERSION [ZIP_NAME] (see --help)")
    data = notes_bytes(argv[1])
    if data is None:
        print(f"FAIL {argv[1]} holds no {NOTES}")
        return 1
    found = faults(data, argv[2], argv[3] if len(argv) == 4 else f"PalvexCF-{argv[2]}.zip")
    for fault in found:
        print(f"FAIL {NOTES}: {fault}")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
