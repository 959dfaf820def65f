#!/usr/bin/env python3
"""Compares the processor time of two commands from paired runs: each pair runs
both back to back, in turn A then B and B then A, and the report gives the median
of the pairs' ratios A / B and of their differences A - B, beside the instructions
each executes under callgrind (which do not depend on the machine's load).

    paired_times.py --pairs N [--no-instructions] LABEL GOAL -- A... -- B...

Processor time is user plus system time of the child, from wait4's resource use.
"""
import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile


def processor_seconds(command):
    """Runs `command` with no input or output; its user plus system time."""
    with open(os.devnull, "rb") as null_in, open(os.devnull, "wb") as null_out, \
            tempfile.TemporaryFile() as err:
        child = subprocess.Popen(command, stdin=null_in, stdout=null_out, stderr=err)
        _, status, usage = os.wait4(child.pid, 0)
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            err.seek(0)
            sys.exit(f"paired_times: {' '.join(command)} ended with status {child.returncode}: "
                     f"{err.read().decode(errors='replace').strip()}")
    return usage.ru_utime + usage.ru_stime


def instructions(command):
    """The instructions `command` executes, as callgrind counts them (None without valgrind)."""
    try:
        run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"]
                             + command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                             stderr=subprocess.PIPE, text=True, check=False)
    except FileNotFoundError:
        return None
    found = re.search(r"Collected : (\d+)", run.stderr)
    return int(found.group(1)) if found else None


def paired(a, b, pairs):
    ratios, differences, times_a, times_b = [], [], [], []
    for pair in range(pairs):
        if pair % 2 == 0:
            time_a = processor_seconds(a)
            time_b = processor_seconds(b)
        else:
            time_b = processor_seconds(b)
            time_a = processor_seconds(a)
        times_a.append(time_a)
        times_b.append(time_b)
        ratios.append(time_a / time_b if time_b > 0 else float("inf"))
        differences.append(time_a - time_b)
    return ratios, differences, times_a, times_b


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pairs", type=int, default=20)
    parser.add_argument("--no-instructions", action="store_true")
    parser.add_argument("label")
    parser.add_argument("goal")
    parser.add_argument("commands", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    words = options.commands
    if words[:1] == ["--"]:
        words = words[1:]
    if words.count("--") != 1:
        parser.error("give two commands: -- A... -- B...")
    split = words.index("--")
    a, b = words[:split], words[split + 1:]

    ratios, differences, times_a, times_b = paired(a, b, options.pairs)
    ms = lambda seconds: f"{seconds * 1000:.2f} ms"
    print(f"{options.label}")
    print(f"  processor time, median of {options.pairs} pairs: "
          f"{ms(statistics.median(times_a))} against {ms(statistics.median(times_b))}; "
          f"ratio {statistics.median(ratios):.3f} x "
          f"(pairs {min(ratios):.3f} to {max(ratios):.3f}), "
          f"difference {ms(statistics.median(differences))}")
    if not options.no_instructions:
        count_a, count_b = instructions(a), instructions(b)
        if count_a and count_b:
            print(f"  instructions (callgrind): {count_a:,} against {count_b:,}; "
                  f"ratio {count_a / count_b:.3f} x, difference {count_a - count_b:,}")
        else:
            print("  instructions: not counted (valgrind is missing or did not report)")
    print(f"  goal: {options.goal}")


if __name__ == "__main__":
    main()
