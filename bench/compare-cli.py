#!/usr/bin/env python3
"""Times tallyra-cli against the limit walker (bench/LimitWalk.cpp) and du,
ncdu and gdu (whichever are installed) on one folder, interleaved round by
round so that every program meets the same cache and load, and prints each
one's median wall and CPU time (user + system), peak memory and its ratios to
the limit walker. Before timing, the walker's total is checked against
tallyra-cli's.

Usage: bench/compare-cli.py [--rounds N] [--cold] [--cli PATH] [--before PATH]
                            [--threads N] [--walker-threads N,N] [--only NAME,NAME]
                            [--json] FOLDER | --tree KIND [--tree KIND]...
--json has tallyra-cli (and --before) write the whole tree as JSON
(--format=json --depth=100000) instead of the report.
--cold drops the page, dentry and inode caches before every run (needs root).
--before adds another tallyra-cli (an older build) to the same rounds.
--tree makes (once, kept in /tmp/tallyra-bench-trees) and measures a generated
tree: wide (1,000,000 files in 50,000 folders), flat (200,000 files in one
folder), chainN (N folders nested, each named dd) or chainNxL (N nested folders
with names L bytes long: chain3000x255 reaches far beyond PATH_MAX). Given several
times, the trees share the rounds, and each program's medians on every tree
are also given against its medians on the first (--tree chain2000 --tree
chain10000: how the time grows with the depth).
"""
import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIME = "/usr/bin/time"  # GNU time (Debian package time)
RELEASE = os.path.join(HERE, "..", "build", "native-release")
DEFAULT_CLI = os.path.join(RELEASE, "cli", "tallyra-cli")
DEFAULT_WALKER = os.path.join(RELEASE, "bench", "limit_walk")
TREES = "/tmp/tallyra-bench-trees"


def make_files(folder, count, size_of):
    for i in range(count):
        with open(os.path.join(folder, f"f{i}"), "wb") as f:
            f.truncate(size_of(i))


def make_chain(root, depth, name="dd"):
    """Nested beyond PATH_MAX: each level made relative to the one above."""
    fd = os.open(root, os.O_RDONLY | os.O_DIRECTORY)
    for level in range(depth):
        os.mkdir(name, dir_fd=fd)
        with open(os.open("f", os.O_WRONLY | os.O_CREAT, 0o644, dir_fd=fd), "wb") as f:
            f.truncate(level + 1)
        child = os.open(name, os.O_RDONLY | os.O_DIRECTORY, dir_fd=fd)
        os.close(fd)
        fd = child
    os.close(fd)


def generated_tree(kind):
    root = os.path.join(TREES, kind)
    if os.path.exists(os.path.join(root, ".complete")):
        return root
    shutil.rmtree(root, ignore_errors=True)
    os.makedirs(root)
    print(f"making {root} ...", file=sys.stderr)
    if kind == "wide":  # 50 x 1,000 folders of 20 files
        for a in range(50):
            for b in range(1000):
                folder = os.path.join(root, f"a{a}", f"b{b}")
                os.makedirs(folder)
                make_files(folder, 20, lambda i: 100 + i)
    elif kind == "flat":
        make_files(root, 200_000, lambda i: i % 4096)
    elif re.fullmatch(r"chain\d+(x\d+)?", kind):
        depth, _, length = kind[len("chain"):].partition("x")
        make_chain(root, int(depth), "n" * int(length) if length else "dd")
    else:
        sys.exit(f"unknown tree {kind}")
    open(os.path.join(root, ".complete"), "w").close()
    return root


def drop_caches():
    os.sync()
    with open("/proc/sys/vm/drop_caches", "w") as caches:
        caches.write("3\n")


def run(command):
    """Wall and CPU seconds and peak resident memory (KiB) of one run. The
    memory comes from GNU time: a process forked from this one would count
    this interpreter's memory as its own. The CPU time is the rusage of time
    and what it waited for, to the microsecond (time prints hundredths, too
    coarse for a run of 10 ms)."""
    with tempfile.TemporaryFile() as told, open(os.devnull, "wb") as null:
        start = time.perf_counter()
        process = subprocess.Popen([TIME, "-f", "%M %x", "--"] + command, stdout=null, stderr=told)
        _, _, usage = os.wait4(process.pid, 0)
        seconds = time.perf_counter() - start
        process.returncode = 0  # reaped above
        told.seek(0)
        peak, status = told.read().decode(errors="replace").split()[-2:]
    if status not in ("0", "1", "3"):  # 1 and 3: parts unreadable (du and tallyra-cli), still a full walk
        sys.exit(f"{command[0]} failed with status {status}")
    return seconds, usage.ru_utime + usage.ru_stime, int(peak)


def check_totals(cli, walker, folder):
    report = subprocess.run(cli, capture_output=True, text=True, errors="replace").stdout.splitlines()
    total = int(re.sub(r"\D", "", report[-1])) if report else -1
    walked = int(subprocess.run(walker, capture_output=True, text=True).stdout.split()[0])
    if total != walked:
        sys.exit(f"totals differ: tallyra-cli {total:,}, limit walker {walked:,}")
    print(f"{folder}: tallyra-cli and the limit walker agree on {total:,} bytes")


def programs_for(args, folder):
    """The programs measured on one folder, by name, and the commands the
    totals are checked with."""
    threads = [f"--threads={args.threads}"] if args.threads else []
    cli = [args.cli, "--ignore-errors"] + threads + [folder]
    exported = ["--format=json", "--depth=100000"] if args.json else []
    walkers = [(f"limit walker {n}", [args.walker, f"--threads={n}", folder])
               for n in map(int, args.walker_threads.split(","))]
    programs = [("tallyra-cli", cli[:-1] + exported + [folder])]
    if args.before:
        programs.append(("tallyra-cli before", [args.before, "--ignore-errors"] + threads + exported + [folder]))
    programs += walkers
    if shutil.which("du"):
        programs.append(("du -sb", ["du", "-sb", folder]))
    if shutil.which("ncdu"):
        programs.append(("ncdu -0 -o /dev/null", ["ncdu", "-0", "-o", "/dev/null", folder]))
    if shutil.which("gdu"):
        programs.append(("gdu -n -p", ["gdu", "-n", "-p", folder]))
    if args.only:
        wanted = args.only.split(",")
        programs = [(name, command) for name, command in programs if any(name.startswith(w) for w in wanted)]
    return programs, cli, walkers[0][1]


def print_table(folder, programs, wall, cpu, memory, args, load):
    wall_median = {name: statistics.median(wall[name]) for name, _ in programs}
    cpu_median = {name: statistics.median(cpu[name]) for name, _ in programs}
    floor = [name for name, _ in programs if name.startswith("limit walker")]
    best = min(floor, key=wall_median.get) if floor else None
    print(f"{folder}, {'cold' if args.cold else 'warm'} cache, {args.rounds} rounds, {os.cpu_count()} processors, "
          f"load {load:.1f} at the end")
    print(f"{'program':24} {'wall ms':>9} {'min':>7} {'max':>7} {'CPU ms':>8} {'peak MiB':>9}  wall/floor CPU/floor")
    for name, _ in programs:
        ratios = "-"
        if best:
            ratios = f"{wall_median[name] / wall_median[best]:10.2f} {cpu_median[name] / cpu_median[best]:9.2f}"
        print(f"{name:24} {wall_median[name] * 1000:9.0f} {min(wall[name]) * 1000:7.0f} {max(wall[name]) * 1000:7.0f} "
              f"{cpu_median[name] * 1000:8.0f} {max(memory[name]) / 1024:9.1f}  {ratios}")
    if best:
        print(f"floor: {best} (the fastest limit walker by wall time)")
    return wall_median, cpu_median


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("folder", nargs="?")
    parser.add_argument("--tree", action="append", help="a generated tree; given again, the trees share the rounds")
    parser.add_argument("--rounds", type=int, default=10)
    parser.add_argument("--cold", action="store_true")
    parser.add_argument("--cli", default=DEFAULT_CLI)
    parser.add_argument("--before", help="an older tallyra-cli, measured in the same rounds")
    parser.add_argument("--walker", default=DEFAULT_WALKER)
    parser.add_argument("--threads", type=int, default=0, help="tallyra-cli's --threads (0: its default)")
    parser.add_argument("--walker-threads", default="4", help="comma-separated thread counts of the limit walker")
    parser.add_argument("--only", help="comma-separated program names to run (prefixes)")
    parser.add_argument("--json", action="store_true", help="tallyra-cli writes the whole tree as JSON")
    args = parser.parse_args()
    if bool(args.folder) == bool(args.tree):
        parser.error("name a FOLDER or a --tree")
    folders = [args.folder] if args.folder else [generated_tree(kind) for kind in args.tree]
    if not os.access(TIME, os.X_OK):
        sys.exit(f"{TIME} is missing: apt-get install time")
    for program in (args.cli, args.walker):
        if not os.access(program, os.X_OK):
            sys.exit(f"no {program}: tools/build.sh native-release")
    measured = []  # (folder, programs) in the order every round runs them
    for folder in folders:
        programs, cli, walker = programs_for(args, folder)
        check_totals(cli, walker, folder)
        measured.append((folder, programs))
    runs = [(folder, name, command) for folder, programs in measured for name, command in programs]
    if not args.cold:
        for _, _, command in runs:  # one warm-up run each
            run(command)
    wall = {(folder, name): [] for folder, name, _ in runs}
    cpu = {(folder, name): [] for folder, name, _ in runs}
    memory = {(folder, name): [] for folder, name, _ in runs}
    for _ in range(args.rounds):
        for folder, name, command in runs:
            if args.cold:
                drop_caches()
            seconds, used, peak = run(command)
            wall[(folder, name)].append(seconds)
            cpu[(folder, name)].append(used)
            memory[(folder, name)].append(peak)
    load = os.getloadavg()[0]
    medians = []
    for folder, programs in measured:
        of = lambda table: {name: values for (f, name), values in table.items() if f == folder}
        medians.append(print_table(folder, programs, of(wall), of(cpu), of(memory), args, load))
    # Several trees (a 2,000- and a 10,000-level chain): each program's time
    # on every tree against its time on the first, from the same rounds.
    for (folder, programs), (wall_median, cpu_median) in list(zip(measured, medians))[1:]:
        first_wall, first_cpu = medians[0]
        print(f"{os.path.basename(folder)} / {os.path.basename(folders[0])}:")
        for name, _ in programs:
            if name in first_wall:
                print(f"  {name:24} wall {wall_median[name] / first_wall[name]:6.2f}  "
                      f"CPU {cpu_median[name] / first_cpu[name]:6.2f}")


if __name__ == "__main__":
    main()
