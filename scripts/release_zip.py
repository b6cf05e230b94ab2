#!/usr/bin/env python3
"""Writes a zip whose bytes depend only on its inputs, for scripts/release.

    release_zip.py ZIP UNIX_TIME FILE...
    release_zip.py --help        this text

Each FILE is stored under its base name, in the order given, deflated at level
9 and dated UNIX_TIME in UTC. A name outside ASCII is written in GBK, which is
what Explorer's zip folder on a Chinese Windows reads (it ignores the UTF-8 flag
before Windows 10), and again in UTF-8 in an Info-ZIP Unicode Path field
(0x7075), which 7-Zip, WinRAR and Windows 10's own zip folder read.
"""

import os
import struct
import sys
import time
import zlib


def dos_time(unix_time):
    t = time.gmtime(unix_time)
    date = (max(t.tm_year, 1980) - 1980) << 9 | t.tm_mon << 5 | t.tm_mday
    clock = t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec // 2
    return clock, date


def names(path):
    name = os.path.basename(path)
    if name.isascii():
        return name.encode("ascii"), b""
    header_name = name.encode("gbk")
    utf8 = name.encode("utf-8")
    field = struct.pack("<BI", 1, zlib.crc32(header_name)) + utf8
    return header_name, struct.pack("<HH", 0x7075, len(field)) + field


def main(argv):
    if argv[1:] in (["-h"], ["--help"]):
        print(__doc__.strip())
        return
    if len(argv) < 4:
        sys.exit("usage: release_zip.py ZIP UNIX_TIME FILE... (see --help)")
    zip_path, unix_time, files = argv[1], int(argv[2]), argv[3:]
    clock, date = dos_time(unix_time)
    body = bytearray()
    directory = bytearray()
    for path in files:
        with open(path, "rb") as f:
            data = f.read()
        packer = zlib.compressobj(9, zlib.DEFLATED, -15)
        packed = packer.compress(data) + packer.flush()
        crc = zlib.crc32(data)
        name, extra = names(path)
        offset = len(body)
        # version needed 2.0, no flags, deflate
        common = struct.pack("<HHHHHIII", 20, 0, 8, clock, date, crc, len(packed), len(data))
        body += b"PK\x03\x04" + common + struct.pack("<HH", len(name), len(extra))
        body += name + extra + packed
        # made by 2.0 on MS-DOS; no comment, disk 0, no attributes but "file"
        directory += b"PK\x01\x02" + struct.pack("<H", 20) + common
        directory += struct.pack("<HHHHHII", len(name), len(extra), 0, 0, 0, 0x20, offset)
        directory += name + extra
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(files), len(files), len(directory),
                      len(body), 0)
    with open(zip_path, "wb") as f:
        f.write(bytes(body) + bytes(directory) + end)


if __name__ == "__main__":
    main(sys.argv)
