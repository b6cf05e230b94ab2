#!/usr/bin/env python3
"""Counts the wineserver requests of one program's process in a stretch of a
wineserver trace (wineserver -d1: one line per request, "TID: name( ... )",
one per reply, "TID: name() = ...").

  bench/wine/server_requests.py TRACE START END UNIX_TID...

TRACE is the server's trace, START and END byte offsets in it that bound the
stretch counted, UNIX_TID the Linux thread ids of the program's process. The
server names its clients' threads by ids of its own: each thread's first
request (init_first_thread or init_thread, read from the start of the trace)
gives its Linux thread id, which maps one to the other. Prints
"REQUEST COUNT" lines, most first, then "all-clients REQUEST COUNT" lines for
every client of the server in the same stretch.
"""
import collections
import re
import sys

REQUEST = re.compile(r"^([0-9a-f]{4,8}): ([a-z_0-9]+)\( ")
THREAD_START = re.compile(r"^([0-9a-f]{4,8}): init_(?:first_)?thread\( .*?unix_tid=(\d+)")


def main():
    if len(sys.argv) < 5:
        sys.exit(__doc__)
    path, start, end = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    unix_tids = set(sys.argv[4:])
    ours = set()
    own, every = collections.Counter(), collections.Counter()
    with open(path, "rb") as f:
        offset = 0
        for raw in f:
            line_start, offset = offset, offset + len(raw)
            if line_start >= end:
                break
            line = raw.decode("utf-8", "replace")
            started = THREAD_START.match(line)
            if started:
                # A server thread id is reused only after its thread ended.
                if started.group(2) in unix_tids:
                    ours.add(started.group(1))
                else:
                    ours.discard(started.group(1))
            if line_start < start:
                continue
            request = REQUEST.match(line)
            if not request:
                continue
            every[request.group(2)] += 1
            if request.group(1) in ours:
                own[request.group(2)] += 1
    for name, count in own.most_common():
        print(name, count)
    for name, count in every.most_common():
        print("all-clients", name, count)


if __name__ == "__main__":
    main()
