#!/usr/bin/env python3
"""Makes the large folder tree the scan-while-you-wait tests read: big enough
that a scan under Wine takes seconds, so that a test can act while it runs.

Usage: make-big-tree.py FOLDER    (made anew; FOLDER.stamp written when complete)

Layout: 20 x 20 x 15 folders below FOLDER (6,420 in all), four files of 1,000
to 4,000 bytes in every folder (sparse: they take no disk space).
"""
import os
import shutil
import sys

WIDTHS = (20, 20, 15)
FILES = 4


def fill(folder):
    for n in range(FILES):
        with open(os.path.join(folder, f"file{n}.bin"), "wb") as f:
            f.truncate(1000 * (n + 1))


def make(folder, depth):
    fill(folder)
    if depth == len(WIDTHS):
        return
    for i in range(WIDTHS[depth]):
        child = os.path.join(folder, f"d{depth}-{i:02}")
        os.mkdir(child)
        make(child, depth + 1)


def main():
    root = sys.argv[1]
    stamp = root + ".stamp"
    if os.path.exists(stamp):
        os.remove(stamp)
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    make(root, 0)
    open(stamp, "w").close()


if __name__ == "__main__":
    main()
