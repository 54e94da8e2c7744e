#!/usr/bin/env python3
"""Runs commands as whole fresh processes, taking turns (A B A B, then B A B A), and prints
every run and, for each command, its first run beside its best: wall seconds from start to exit,
and the peak resident memory of the process in MB (10^6 bytes), with the load average of the
machine at each run. A warm second run inside one process would hide the page faults a user's
first run pays, so nothing is run twice in one process.

    interleave.py [--rounds N] [--show REGEX] NAME=COMMAND [NAME=COMMAND ...]

COMMAND is split as a shell splits words; give "sh -c '...'" for redirections. Lines of a
run's output that match --show (every line by default) are printed under it. A run that prints
"seconds=S" reports the seconds of its work too. A run that prints "peak_rss_mb=M" reports its
own peak, which stands for the measured one: the peak time measures is the largest of the
process and the processes it started, which the window benchmark starts to change a library. The first command is set against each of the
others: the ratio of their first runs and of their best.
"""
import argparse
import os
import re
import shlex
import subprocess
import sys
import time


def load_average():
    return "%.2f %.2f %.2f" % os.getloadavg()


PEAK = "interleave-peak-kib="


def run(command):
    # GNU time measures the peak: a child forked from here would count this interpreter's pages
    # as its own until it runs its program, where one forked from time counts time's few.
    timed = ["/usr/bin/time", "-f", PEAK + "%M"] + command
    started = time.monotonic()
    finished = subprocess.run(timed, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                              errors="replace")
    wall = time.monotonic() - started
    lines = finished.stdout.splitlines()
    peaks = [line for line in lines if line.startswith(PEAK)]
    peak = int(peaks[-1][len(PEAK):]) * 1024 / 1e6 if peaks else float("nan")
    own = re.findall(r"^peak_rss_mb=([0-9.]+)", finished.stdout, re.MULTILINE)
    if own:
        peak = float(own[-1])
    output = "\n".join(line for line in lines if not line.startswith(PEAK))
    return wall, peak, finished.returncode, output


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--show", default="")
    parser.add_argument("commands", nargs="+")
    args = parser.parse_args()
    sides = []
    for spec in args.commands:
        name, _, command = spec.partition("=")
        sides.append((name, shlex.split(command)))
    show = re.compile(args.show)
    results = {name: [] for name, _ in sides}
    work = {name: [] for name, _ in sides}
    for round_number in range(args.rounds):
        order = sides if round_number % 2 == 0 else list(reversed(sides))
        for name, command in order:
            load = load_average()
            wall, peak, code, output = run(command)
            results[name].append((wall, peak))
            found = re.search(r"\bseconds=([0-9.]+)", output)
            if found:
                work[name].append(float(found.group(1)))
            print("  round %d %-8s %8.3f s  peak %8.1f MB  exit %d  load %s"
                  % (round_number + 1, name, wall, peak, code, load))
            for line in output.splitlines():
                if show.search(line):
                    print("      " + line)
            sys.stdout.flush()
    for name, _ in sides:
        walls = [wall for wall, _ in results[name]]
        peaks = [peak for _, peak in results[name]]
        print("%-8s first %8.3f s  best %8.3f s   peak memory first %8.1f MB  most %8.1f MB"
              % (name, walls[0], min(walls), peaks[0], max(peaks)))
        if len(work[name]) == args.rounds:
            print("%-8s work first %8.3f s  best %8.3f s" % ("", work[name][0], min(work[name])))
    first_name = sides[0][0]
    for name, _ in sides[1:]:
        print("%s/%s peak memory: first %.3gx  most %.3gx"
              % (first_name, name, results[first_name][0][1] / results[name][0][1],
                 max(peak for _, peak in results[first_name])
                 / max(peak for _, peak in results[name])))
        for what, figures in (("process", results), ("work", None)):
            if figures is None:
                ours, theirs = work[first_name], work[name]
            else:
                ours = [wall for wall, _ in figures[first_name]]
                theirs = [wall for wall, _ in figures[name]]
            if len(ours) != args.rounds or len(theirs) != args.rounds:
                continue
            print("%s/%s (%s): first %.3gx  best %.3gx  (%s at %.3g%% of %s's speed, best;"
                  " %s takes %.3gx its time)"
                  % (first_name, name, what, ours[0] / theirs[0], min(ours) / min(theirs),
                     first_name, 100 * min(theirs) / min(ours), name, name,
                     min(theirs) / min(ours)))
    print("load average at the end: %s" % load_average())


if __name__ == "__main__":
    main()
