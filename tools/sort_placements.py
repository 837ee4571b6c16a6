#!/usr/bin/env python3
"""The sort benchmark over several placements of the sort code.

A hot loop's place within the 64-byte instruction fetch lines moves a
routine's time by far more than most changes to its code do, so one build's
screen/plain ratio says little. This builds the benchmark once for each
compiler and each shift of the sort code (RAVELBOX_SORT_SHIFT: every routine
moved that many bytes into its 64-byte line), runs the sort benchmarks in
each (several starts of the binary, several repetitions in each: one start
can run slow or fast throughout), and prints every ratio, the median over
the shifts, the worst, and whether the routine passes the guard: the screen
code within GUARD of the plain array in every placement. Beside the times it
prints the instructions of one run of each (valgrind's callgrind, once per
compiler: a shift moves no instruction), which the machine's load does not
move.

    tools/sort_placements.py                      # g++ and clang++, shifts 0 16 32 48
    tools/sort_placements.py --compilers g++ --shifts 0 32 --starts 1 --repetitions 1
    tools/sort_placements.py --routines 'shell_sort_1|bubble_sort'
    tools/sort_placements.py --no-instructions     # without valgrind
    tools/sort_placements.py --cpu 5               # the benchmark pinned to processor 5

Builds go to build-placements/<compiler>-<shift>/ in the source tree. The
first build of each compiler also checks that the program and the benchmark
place every sort routine alike (the same address modulo 64). The exit status
is 0 when every routine passes, 1 when one does not.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

# The screen code may cost at most this much more than the plain array, in
# every placement.
GUARD = 1.25
NOTHING_TO_TIME_US = 0.1
# A routine's two entry points in the registry, and the views their
# out-of-line helpers are instantiated on (demangled; the lambda's static
# invoker is _FUN with g++, __invoke with clang, and the two number the
# lambdas differently).
SCREEN_CODE = re.compile(r"\{lambda\(std::atomic<unsigned char>\*, short, short\)#\d+\}::(_FUN|__invoke)"
                         r"|<ravelbox::unslowed_screen_view>")
PLAIN_CODE = re.compile(r"\{lambda\(unsigned char\*, short\)#\d+\}::(_FUN|__invoke)"
                        r"|<ravelbox::plain_view>")


def run(command, **kwargs):
    return subprocess.run(command, check=True, text=True, **kwargs)


def build(source, compiler, shift, jobs):
    folder = os.path.join(source, "build-placements", f"{compiler}-{shift}")
    # clang's default debug information (DWARF 5) is more than valgrind 3.19
    # reads; version 4 describes the same code.
    flags = "-fdebug-default-version=4" if "clang" in os.path.basename(compiler) else ""
    run(["cmake", "-S", source, "-B", folder, "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
         f"-DCMAKE_CXX_COMPILER={compiler}", f"-DRAVELBOX_SORT_SHIFT={shift}",
         f"-DCMAKE_CXX_FLAGS={flags}", "-DBUILD_TESTING=OFF"], stdout=subprocess.DEVNULL)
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


def measure(folder, starts, repetitions, routines, cpu):
    """Median over every repetition of every start of each routine's ratio and
    times. One start of a binary can land on a slow or a fast speed for the
    whole of its run, so a placement is measured over several starts."""
    runs = {}
    for _ in range(starts):
        pin = ["taskset", "-c", str(cpu)] if cpu is not None else []
        out = run(pin + [os.path.join(folder, "bench", "ravelbox_bench"), f"--benchmark_filter=^sort/({routines})",
                   f"--benchmark_repetitions={repetitions}", "--benchmark_format=json"],
                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
        for b in json.loads(out)["benchmarks"]:
            if b.get("run_type") != "iteration":
                continue
            name = b["name"].split("/")[1]
            runs.setdefault(name, []).append((b["ratio"], b["screen_us"], b["plain_us"]))
    return {name: tuple(statistics.median(v[i] for v in values) for i in range(3))
            for name, values in runs.items()}


def benchmark_names(folder, routines):
    out = run([os.path.join(folder, "bench", "ravelbox_bench"), f"--benchmark_filter=^sort/({routines})/",
               "--benchmark_list_tests"], stdout=subprocess.PIPE).stdout
    return [line.split("/")[1] for line in out.splitlines() if line.startswith("sort/")]


def instructions(folder, routines):
    """Instructions of one screen run and one plain run of each routine: the
    benchmark in its quick mode under callgrind, one routine at a time, the
    cost of each entry point and its helpers over the runs it made."""
    counts = {}
    env = dict(os.environ, RAVELBOX_BENCH_QUICK="1")
    for name in benchmark_names(folder, routines):
        profile = os.path.join(folder, f"callgrind.{name}.out")
        out = run(["valgrind", "--tool=callgrind", f"--callgrind-out-file={profile}",
                   os.path.join(folder, "bench", "ravelbox_bench"), f"--benchmark_filter=^sort/{name}/",
                   "--benchmark_format=json"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                  env=env).stdout
        runs = sum(b["iterations"] for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration")
        table = run(["callgrind_annotate", "--threshold=100", "--inclusive=no", "--auto=no", profile],
                    stdout=subprocess.PIPE).stdout
        screen = plain = 0
        for line in table.splitlines():
            m = re.match(r"\s*([\d,]+) .*?  (\S.*)$", line)
            if not m or "=>" in line:
                continue
            cost = int(m.group(1).replace(",", ""))
            if SCREEN_CODE.search(m.group(2)):
                screen += cost
            elif PLAIN_CODE.search(m.group(2)):
                plain += cost
        counts[name] = (screen / runs, plain / runs)
    return counts


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--compilers", nargs="+", default=["g++", "clang++"])
    parser.add_argument("--shifts", nargs="+", type=int, default=[0, 16, 32, 48])
    parser.add_argument("--starts", type=int, default=3, help="runs of the benchmark binary per placement")
    parser.add_argument("--repetitions", type=int, default=3, help="repetitions within each start")
    parser.add_argument("--jobs", type=int, default=8)
    parser.add_argument("--routines", default=".*", help="a regular expression of code names")
    parser.add_argument("--cpu", type=int, help="run the benchmark pinned to this processor (taskset)")
    parser.add_argument("--no-instructions", action="store_true", help="leave out the callgrind counts")
    args = parser.parse_args()
    source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ok = placed_alike = True
    for compiler in args.compilers:
        results = {}
        for shift in args.shifts:
            print(f"{compiler}, shift {shift}: building and measuring", file=sys.stderr)
            folder = build(source, compiler, shift, args.jobs)
            if shift == args.shifts[0]:
                placed_alike = check_same_placement(folder) and placed_alike
            results[shift] = measure(folder, args.starts, args.repetitions, args.routines, args.cpu)
            if shift == args.shifts[0] and not args.no_instructions:
                print(f"{compiler}: counting instructions", file=sys.stderr)
                counts = instructions(folder, args.routines)
        print(f"\n{compiler}: screen/plain ratio by shift, median and worst over shifts "
              f"(guard: every shift within {GUARD:.2f})")
        print("| routine | " + " | ".join(f"shift {s}" for s in args.shifts) +
              " | median | worst | screen us | plain us | screen instructions | plain instructions"
              " | instructions ratio | guard |")
        print("|---|" + "---:|" * (len(args.shifts) + 7) + "---|")
        for name in results[args.shifts[0]]:
            ratios = [results[s][name][0] for s in args.shifts]
            median = statistics.median(ratios)
            worst = max(ratios)
            screen = statistics.median(results[s][name][1] for s in args.shifts)
            plain = statistics.median(results[s][name][2] for s in args.shifts)
            if args.no_instructions:
                counted = " | | |"
            else:
                screen_ir, plain_ir = counts[name]
                ir_ratio = f"{screen_ir / plain_ir:.2f}" if plain_ir else ""
                counted = f" {screen_ir:,.0f} | {plain_ir:,.0f} | {ir_ratio} |"
            # A run that does nothing (your sort) times two clock readings:
            # its ratio is noise, not the routine's.
            if plain < NOTHING_TO_TIME_US:
                grade = "nothing to time"
            else:
                passed = worst <= GUARD
                ok = ok and passed
                grade = "pass" if passed else "FAIL"
            print(f"| `{name}` | " + " | ".join(f"{r:.2f}" for r in ratios) +
                  f" | {median:.2f} | {worst:.2f} | {screen:.1f} | {plain:.1f} |{counted} {grade} |")
    print("\nguard: " + ("pass, every routine within" if ok else "FAIL, a routine is not within") +
          f" {GUARD:.2f} in every placement")
    if not placed_alike:
        print("FAIL: the program and the benchmark place the sort code differently")
    return 0 if ok and placed_alike else 1


if __name__ == "__main__":
    sys.exit(main())
