#!/usr/bin/env python3
"""Holds every include between rooms to the table of allowed dependencies in
docs/architecture.md (section "Allowed includes").

A room is a top-level folder with sources, or tests/<folder>. A file may
include its own room and the rooms its row names; a test folder without a row
of its own may include its room, what that room may include, and tests/support.
A folder with sources that the table does not know is an error too, so that a
new room is never left unchecked.

Usage: tools/check-rooms.py [SOURCE_DIR]     exit 0 when clean, 1 with one line per fault
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".h", ".rc", ".idl")
NOT_ROOMS = {"build", "docs", "tools", "cmake", "help", "installer", ".git", ".ci"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def read_table(top):
    text = open(os.path.join(top, "docs", "architecture.md"), encoding="utf-8").read()
    section = re.search(r"^## Allowed includes\n(.*?)(?=^## |\Z)", text, re.MULTILINE | re.DOTALL)
    if not section:
        sys.exit("check-rooms: docs/architecture.md has no section '## Allowed includes'")
    table = {}
    for line in section.group(1).splitlines():
        cells = [c.strip() for c in line.strip().strip("|").split("|")]
        if len(cells) != 2 or not cells[0].startswith("`"):
            continue
        room = cells[0].strip("`")
        allowed = re.findall(r"`([^`]+)`", cells[1])
        table[room] = set(allowed)
    return table


def room_of(relative):
    parts = relative.split("/")
    if parts[0] == "tests" and len(parts) > 2:
        return "tests/" + parts[1]
    return parts[0]


def allowed_for(room, table):
    if room in table:
        return table[room] | {room}
    if room.startswith("tests/"):
        tested = room[len("tests/"):]
        if tested in table:
            return table[tested] | {tested, room, "tests/support"}
    return None


def main():
    top = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    table = read_table(top)
    faults = []
    unknown = set()
    for folder, dirs, files in os.walk(top):
        relative_folder = os.path.relpath(folder, top).replace(os.sep, "/")
        if relative_folder == ".":
            dirs[:] = [d for d in dirs if d not in NOT_ROOMS and not d.startswith("build")]
            continue
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            relative = relative_folder + "/" + name
            room = room_of(relative)
            allowed = allowed_for(room, table)
            if allowed is None:
                unknown.add(room)
                continue
            text = open(os.path.join(folder, name), encoding="utf-8", errors="replace").read()
            for included in INCLUDE.findall(text):
                if "/" not in included:
                    continue  # a file of the same folder
                target = room_of(included)
                if target not in allowed:
                    faults.append(f"{relative}: includes \"{included}\"; room {room} may include "
                                  f"{', '.join(sorted(allowed - {room})) or 'nothing else'}")
    for room in sorted(unknown):
        faults.append(f"{room}/: a folder with sources that docs/architecture.md's 'Allowed includes' does not name")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
