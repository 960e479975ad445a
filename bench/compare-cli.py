#!/usr/bin/env python3
"""Times tallyra-cli against du, ncdu and gdu (whichever are installed) on one
folder, interleaved round by round so that every program meets the same cache
and load, and prints each one's median wall time, peak memory and its ratio to
the fastest peer.

Usage: bench/compare-cli.py [--rounds N] [--cold] [--cli PATH] [--threads N] FOLDER
--cold drops the page, dentry and inode caches before every run (needs root).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIME = "/usr/bin/time"  # GNU time (Debian package time)
DEFAULT_CLI = os.path.join(HERE, "..", "build", "native-release", "cli", "tallyra-cli")


def peers(folder):
    found = []
    if shutil.which("du"):
        found.append(("du -sb", ["du", "-sb", folder]))
    if shutil.which("ncdu"):
        found.append(("ncdu -0 -o /dev/null", ["ncdu", "-0", "-o", "/dev/null", folder]))
    if shutil.which("gdu"):
        found.append(("gdu -n -p", ["gdu", "-n", "-p", folder]))
    return found


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as caches:
        caches.write("3\n")


def run(command):
    """Wall seconds and peak resident memory (KiB) of one run. The peak comes
    from GNU time: a process forked from this one would count this
    interpreter's memory as its own."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        result = subprocess.run([TIME, "-f", "%M %x", "--"] + command, stdout=null, stderr=subprocess.PIPE)
    seconds = time.perf_counter() - start
    peak, status = result.stderr.decode(errors="replace").split()[-2:]
    if status not in ("0", "1", "3"):  # 1 and 3: parts unreadable (du and tallyra-cli), still a full walk
        sys.exit(f"{command[0]} failed with status {status}")
    return seconds, int(peak)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--cli", default=DEFAULT_CLI)
    parser.add_argument("--threads", type=int, default=0, help="tallyra-cli's --threads (0: its default)")
    args = parser.parse_args()
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: apt-get install time")
    if not os.access(args.cli, os.X_OK):
        sys.exit(f"no tallyra-cli at {args.cli}: tools/build.sh native-release")
    cli = [args.cli, "--ignore-errors"] + ([f"--threads={args.threads}"] if args.threads else []) + [args.folder]
    programs = [("tallyra-cli", cli)] + peers(args.folder)
    if args.cold:
        drop_caches()
    else:
        for _, command in programs:  # one warm-up run each
            run(command)
    times = {name: [] for name, _ in programs}
    memory = {name: [] for name, _ in programs}
    for _ in range(args.rounds):
        for name, command in programs:
            if args.cold:
                drop_caches()
            seconds, peak = run(command)
            times[name].append(seconds)
            memory[name].append(peak)
    medians = {name: statistics.median(values) for name, values in times.items()}
    peer_names = [name for name, _ in programs if name != "tallyra-cli"]
    fastest = min(peer_names, key=medians.get) if peer_names else None
    print(f"{args.folder}, {'cold' if args.cold else 'warm'} cache, {args.rounds} rounds, {os.cpu_count()} processors")
    print(f"{'program':24} {'median ms':>10} {'min ms':>8} {'max ms':>8} {'peak MiB':>9}  ratio to fastest peer")
    for name, _ in programs:
        ratio = f"{medians[name] / medians[fastest]:.2f}" if fastest else "-"
        print(f"{name:24} {medians[name] * 1000:10.0f} {min(times[name]) * 1000:8.0f} "
              f"{max(times[name]) * 1000:8.0f} {max(memory[name]) / 1024:9.1f}  {ratio}")
    if fastest:
        print(f"fastest peer: {fastest}")


if __name__ == "__main__":
    main()
