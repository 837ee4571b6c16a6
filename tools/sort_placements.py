#!/usr/bin/env python3
"""The sort benchmark over several placements of the sort code.

A hot loop's place within the 64-byte instruction fetch lines moves a
routine's time by far more than most changes to its code do, so one build's
screen/plain ratio says little. This builds the benchmark once for each
compiler and each shift of the sort code (RAVELBOX_SORT_SHIFT: every routine
moved that many bytes into its 64-byte line), runs the sort benchmarks in
each (several starts of the binary, several repetitions in each: one start
can run slow or fast throughout), and prints every ratio, the median over
the shifts and the grade.

    tools/sort_placements.py                      # g++ and clang++, shifts 0 16 32 48
    tools/sort_placements.py --compilers g++ --shifts 0 32 --starts 1 --repetitions 1
    tools/sort_placements.py --routines 'shell_sort_1|bubble_sort' 

Builds go to build-placements/<compiler>-<shift>/ in the source tree. The
first build of each compiler also checks that the program and the benchmark
place every sort routine alike (the same address modulo 64).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

GOALS = {"g++": 1.10, "clang++": 1.15}
NOTHING_TO_TIME_US = 0.1


def run(command, **kwargs):
    return subprocess.run(command, check=True, text=True, **kwargs)


def build(source, compiler, shift, jobs):
    folder = os.path.join(source, "build-placements", f"{compiler}-{shift}")
    run(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         f"-DCMAKE_CXX_COMPILER={compiler}", f"-DRAVELBOX_SORT_SHIFT={shift}",
         "-DBUILD_TESTING=OFF"], stdout=subprocess.DEVNULL)
    run(["cmake", "--build", folder, "-j", str(jobs), "--target", "ravelbox_bench", "ravelbox"],
        stdout=subprocess.DEVNULL)
    return folder


def sort_symbols(binary):
    """Address of every function the registry instantiates, by name."""
    out = run(["nm", "-C", "--defined-only", binary], stdout=subprocess.PIPE).stdout
    symbols = {}
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "tTwW" and ("screen_view" in parts[2] or "plain_view" in parts[2]):
            symbols[parts[2]] = int(parts[0], 16)
    return symbols


def check_same_placement(folder):
    program = sort_symbols(os.path.join(folder, "ravelbox"))
    bench = sort_symbols(os.path.join(folder, "bench", "ravelbox_bench"))
    shared = set(program) & set(bench)
    differ = [name for name in shared if program[name] % 64 != bench[name] % 64]
    print(f"  {len(shared)} sort functions in both binaries, {len(differ)} placed differently")
    return not differ and shared


def measure(folder, starts, repetitions, routines):
    """Median over every repetition of every start of each routine's ratio and
    times. One start of a binary can land on a slow or a fast speed for the
    whole of its run, so a placement is measured over several starts."""
    runs = {}
    for _ in range(starts):
        out = run([os.path.join(folder, "bench", "ravelbox_bench"), f"--benchmark_filter=^sort/({routines})",
                   f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            name = b["name"].split("/")[1]
            runs.setdefault(name, []).append((b["ratio"], b["screen_us"], b["plain_us"]))
    return {name: tuple(statistics.median(v[i] for v in values) for i in range(3))
            for name, values in runs.items()}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compilers", nargs="+", default=["g++", "clang++"])
    parser.add_argument("--shifts", nargs="+", type=int, default=[0, 16, 32, 48])
    parser.add_argument("--starts", type=int, default=3, help="runs of the benchmark binary per placement")
    parser.add_argument("--repetitions", type=int, default=3, help="repetitions within each start")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--routines", default=".*", help="a regular expression of code names")
    args = parser.parse_args()
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ok = True
    for compiler in args.compilers:
        results = {}
        for shift in args.shifts:
            print(f"{compiler}, shift {shift}: building and measuring", file=sys.stderr)
            folder = build(source, compiler, shift, args.jobs)
            if shift == args.shifts[0]:
                ok = check_same_placement(folder) and ok
            results[shift] = measure(folder, args.starts, args.repetitions, args.routines)
        goal = GOALS.get(os.path.basename(compiler).split("-")[0], 1.10)
        print(f"\n{compiler}: screen/plain ratio by shift, median over shifts (goal {goal:.2f})")
        print("| routine | " + " | ".join(f"shift {s}" for s in args.shifts) +
              " | median | screen us | plain us | goal |")
        print("|---|" + "---:|" * (len(args.shifts) + 3) + "---|")
        for name in results[args.shifts[0]]:
            ratios = [results[s][name][0] for s in args.shifts]
            median = statistics.median(ratios)
            screen = statistics.median(results[s][name][1] for s in args.shifts)
            plain = statistics.median(results[s][name][2] for s in args.shifts)
            # A run that does nothing (your sort) times two clock readings:
            # its ratio is noise, not the routine's.
            if plain < NOTHING_TO_TIME_US:
                grade = "nothing to time"
            else:
                met = median <= goal
                ok = ok and met
                grade = "met" if met else "missed"
            print(f"| `{name}` | " + " | ".join(f"{r:.2f}" for r in ratios) +
                  f" | {median:.2f} | {screen:.1f} | {plain:.1f} | {grade} |")
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
