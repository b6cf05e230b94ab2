#!/usr/bin/env python3
"""notes_check.py SOURCE WORK VERSION: the player's notes as scripts/release
writes them from SOURCE's README (scripts/release_notes.py, zipped by
scripts/release_zip.py) pass check_notes.py; and check_notes.py, fed the same
notes with one fault planted by hand, fails naming that fault's line.

Needs no build: what it checks is the README and the release's own scripts.
"""

import os
import shutil
import subprocess
import sys

NOTES = "使用说明.txt"
CRLF = b"\r\n"


# Each case: what is put back, the line put back into the notes, and what the
# check must say of it.
PLANTED = [
    ("a code fence with its language word", "```bat", "a code fence"),
    ("a bare code fence", "```", "a code fence"),
    ("the language word a fence leaves", "bat", "a code fence's language word"),
    ("backticks", "运行 `certutil` 命令", "a backtick"),
    ("** emphasis", "2. **F9 要短按。**本工具每 0.1 秒看一次 F9", "an asterisk"),
    ("* emphasis", "   *Press F9 briefly.*", "an asterisk"),
    ("link syntax", "see [docs/GAMES.md](docs/GAMES.md)", "link syntax"),
    ("an HTML comment", "<!-- end of player-notes -->", "an HTML comment"),
    ("a heading", "## 玩家须知 / What a player must know", "a heading's hashes"),
    ("__ emphasis", "__Press F9 briefly.__", "__ emphasis"),
    ("an HTML tag", "先开本工具<br>再开游戏", "an HTML tag"),
    ("a backslash escape", "1\\. 先开本工具", "a backslash escape"),
    ("a table row", "| F9 | 800 × 600 |", "a table row"),
    ("the zip's placeholder", "The release PalvexCF-VERSION.zip holds", "names the zip"),
    (
        "certutil on the placeholder",
        "    certutil -hashfile PalvexCF-版本号.zip SHA256",
        "gives certutil but not",
    ),
]


def main(argv):
    if len(argv) != 4:
        sys.exit("usage: notes_check.py SOURCE WORK VERSION")
    source, work, version = argv[1:]
    scripts = os.path.join(source, "scripts")
    check_notes = os.path.join(source, "tests", "release", "check_notes.py")
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)

    def checked(name, data, as_version=version):
        """check_notes.py's exit status and output on DATA zipped as the notes."""
        folder = os.path.join(work, name)
        os.makedirs(folder)
        notes = os.path.join(folder, NOTES)
        with open(notes, "wb") as f:
            f.write(data)
        zip_path = os.path.join(folder, "notes.zip")
        release_zip = os.path.join(scripts, "release_zip.py")
        subprocess.run([sys.executable, release_zip, zip_path, "0", notes], check=True)
        run = subprocess.run(
            [sys.executable, check_notes, zip_path, as_version], capture_output=True, text=True
        )
        return run.returncode, run.stdout + run.stderr

    failures = 0

    def expect(what, ok, output):
        nonlocal failures
        print(("PASS " if ok else "FAIL ") + what)
        if not ok:
            failures += 1
            print(output.rstrip())

    notes = os.path.join(work, NOTES)
    readme = os.path.join(source, "README.md")
    subprocess.run(
        [sys.executable, os.path.join(scripts, "release_notes.py"), readme, version, notes],
        check=True,
    )
    with open(notes, "rb") as f:
        good = f.read()
    rc, out = checked("as-written", good)
    expect("the README's notes as scripts/release writes them pass the check", rc == 0, out)

    lines = good[3:].split(CRLF)
    after = 6  # in the download section
    for number, (name, line, says) in enumerate(PLANTED, 1):
        planted = lines[:after] + [line.encode("utf-8")] + lines[after:]
        rc, out = checked(f"planted-{number}", good[:3] + CRLF.join(planted))
        faults = [fault for fault in out.splitlines() if fault.startswith("FAIL")]
        named = says in out and all(f"line {after + 1} " in fault for fault in faults)
        what = f"the check fails on {name} put back, naming line {after + 1}"
        expect(what, rc == 1 and named, out)

    # The file's form as Notepad reads it.
    one_lf = good[:3] + CRLF.join(lines[:after]) + b"\n" + CRLF.join(lines[after:])
    rc, out = checked("bare-lf", one_lf)
    expect(
        f"the check fails on a bare LF, naming line {after}",
        rc == 1 and f"line {after} does not end in CRLF" in out,
        out,
    )
    rc, out = checked("no-bom", good[3:])
    expect("the check fails without the byte-order mark", rc == 1 and "byte-order mark" in out, out)
    rc, out = checked("other-version", good, version + "9")
    expect("the check fails on notes of another version", rc == 1 and "line 1 " in out, out)

    if failures:
        print(f"{failures} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
