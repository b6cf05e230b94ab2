#!/usr/bin/env python3
"""Where every byte of an exe goes, from the linker's map (-Wl,-Map) and the
exe itself: writes a JSON breakdown of the file by part.

  bench/size/exe_breakdown.py MAP EXE SOURCE_ROOT OUT.json

The file is its headers plus each section's raw data (rounded up to the file
alignment). Each section's data is split among the input files the map names
for it; what the map does not place (alignment fill, the rounding of each
section to the file alignment, the headers) is "headers and alignment". Each
input file goes to one part:

  the tool's own code, by layer and folder: the objects of PalvexCF's own
    targets (the program main/, the Win32 layer platform/windows, the logic's
    app/ game/ display/, the form engine platform/form), found by their names
    in SOURCE_ROOT
  libstdc++, libgcc and its unwinder (libgcc_eh), the C runtime (crt*.o,
    libmingw32, libmingwex, libmsvcrt), the import tables (the import
    libraries of the system DLLs), the resources (.rsrc), the base relocations
    (.reloc, made by the linker)

and within a part, each input file keeps its own figure, so that the page can
name what grew. Exits 1 when the map and the exe disagree (a section of the
exe that the map does not have, or the reverse).
"""
import json
import os
import re
import struct
import sys

OWN_LAYERS = (
    ("main", "the program (main)"),
    ("platform/windows", "the Win32 layer (platform/windows)"),
    ("platform/form", "the form engine (platform/form)"),
    ("app", "the logic: app/"),
    ("game", "the logic: game/"),
    ("display", "the logic: display/"),
)


def pe_sections(path):
    """The exe's header size and its sections as {name: raw_size}."""
    with open(path, "rb") as f:
        data = f.read()
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if data[pe:pe + 4] != b"PE\0\0":
        sys.exit("exe_breakdown: %s is not a PE file" % path)
    count = struct.unpack_from("<H", data, pe + 6)[0]
    optional = struct.unpack_from("<H", data, pe + 20)[0]
    headers = struct.unpack_from("<I", data, pe + 24 + 60)[0]  # SizeOfHeaders
    table = pe + 24 + optional
    sections = {}
    for i in range(count):
        raw = data[table + 40 * i:table + 40 * i + 40]
        name = raw[:8].rstrip(b"\0").decode("ascii")
        sections[name] = struct.unpack_from("<I", raw, 16)[0]  # SizeOfRawData
    return len(data), headers, sections


def map_contributions(path):
    """{output section: {input file: bytes}} from a GNU ld map."""
    with open(path, encoding="utf-8", errors="replace") as f:
        lines = f.read().split("\n")
    start = next(i for i, l in enumerate(lines) if l.startswith("Linker script and memory map"))
    result = {}
    section = None
    pending = False
    out_header = re.compile(r"^(\.[\w$.]+)(?:\s+0x[0-9a-f]+\s+0x[0-9a-f]+)?\s*$")
    contribution = re.compile(r"^ (?:\S+)?\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)\s+(\S.*)$")
    for line in lines[start:]:
        m = out_header.match(line)
        if m:
            section = m.group(1)
            result.setdefault(section, {})
            continue
        if section is None:
            continue
        if re.match(r"^ \S+\s*$", line):  # an input section's name alone; its figures follow
            pending = True
            continue
        m = contribution.match(line)
        if m and (pending or line.startswith(" .") or line.startswith(" COMMON")):
            size = int(m.group(2), 16)
            if size:
                owner = m.group(3).strip()
                result[section][owner] = result[section].get(owner, 0) + size
        pending = False
    return result


def part_of(owner, sources):
    """The part an input file belongs to, and the name it is shown by."""
    base = os.path.basename(owner)
    archive = re.match(r"^(.*?)\((.*)\)$", base)
    member = archive.group(2) if archive else base
    library = archive.group(1) if archive else ""
    if member.endswith(".cpp.obj"):
        source = member[:-len(".obj")]
        for folder, title in OWN_LAYERS:
            if source in sources.get(folder, ()):
                return title, "%s/%s" % (folder, source)
        return "the tool's own code, elsewhere", source
    if member.endswith(".rc.res") or owner.endswith(".res"):
        return "resources (icon, manifest, version)", member
    if owner == "dll stuff" or re.match(r"^(LONG|QUAD|SHORT|BYTE) ", owner):
        return "made by the linker (base relocations, list ends)", owner
    if library == "libstdc++.a":
        return "libstdc++", member
    if library in ("libgcc.a", "libgcc_eh.a"):
        return "libgcc and its unwinder", "%s(%s)" % (library, member)
    if library and re.match(r"^lib(kernel32|user32|gdi32|comctl32|advapi32|shell32|ole32|"
                            r"oleaut32|uuid|comdlg32|winspool)\.a$", library):
        return "import tables of the system DLLs", library
    if library in ("libmingw32.a", "libmingwex.a", "libmsvcrt.a", "libmoldname.a") or \
            member.startswith("crt"):
        return "the C runtime (mingw-w64)", "%s(%s)" % (library, member) if library else member
    return "other", base


def main():
    if sys.argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    map_path, exe_path, root, out_path = sys.argv[1:]
    sources = {}
    for folder, _ in OWN_LAYERS:
        path = os.path.join(root, folder)
        sources[folder] = set(f for f in os.listdir(path) if f.endswith(".cpp")) \
            if os.path.isdir(path) else set()
    total, headers, sections = pe_sections(exe_path)
    contributions = map_contributions(map_path)
    parts = {}  # part -> {"bytes": n, "files": {name: n}, "sections": {sec: n}}
    placed = 0
    problems = []
    for name, raw in sections.items():
        # PE names are cut at 8 characters (.eh_frame -> .eh_fram).
        match = [s for s in contributions if s[:8] == name]
        if len(match) != 1:
            problems.append("section %s of the exe: %d sections of the map" % (name, len(match)))
            continue
        inputs = contributions[match[0]]
        if raw == 0:  # .bss and the like: nothing in the file
            continue
        in_section = 0
        for owner, size in inputs.items():
            part, shown = part_of(owner, sources)
            p = parts.setdefault(part, {"bytes": 0, "files": {}, "sections": {}})
            p["bytes"] += size
            p["files"][shown] = p["files"].get(shown, 0) + size
            p["sections"][match[0]] = p["sections"].get(match[0], 0) + size
            in_section += size
        if in_section > raw:
            problems.append("section %s: the map places %d bytes, the exe holds %d"
                            % (name, in_section, raw))
        placed += in_section
    for section, inputs in contributions.items():
        if inputs and section[:8] not in sections and not section.startswith(".debug") \
                and section not in (".bss",):
            problems.append("section %s of the map is not in the exe" % section)
    parts["headers and alignment"] = {"bytes": total - placed, "files": {}, "sections": {}}
    if problems:
        sys.exit("exe_breakdown: the map does not describe this exe:\n  " + "\n  ".join(problems))
    with open(out_path, "w", encoding="utf-8") as f:
        json.dump({"bytes": total, "headers": headers, "sections": sections, "parts": parts},
                  f, indent=1, sort_keys=True)


if __name__ == "__main__":
    main()
