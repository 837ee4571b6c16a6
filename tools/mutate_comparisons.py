#!/usr/bin/env python3
"""Flips each comparison of each sort routine, one at a time, and runs the
routine tests against the change: strict to non-strict and back (< and <=,
> and >=), then == and != where a routine tests equality. Prints every change
that no test caught. Run from a build folder's parent:

    tools/mutate_comparisons.py BUILD_DIR [GTEST_FILTER]

It edits src/sorts/*.h in place and puts each file back after each change;
run it in a checkout of its own.
"""
import os
import re
import subprocess
import sys

FLIP = {" < ": " <= ", " <= ": " < ", " > ": " >= ", " >= ": " > ", " == ": " != ", " != ": " == "}
OPERATOR = re.compile(r" (<|<=|>|>=|==|!=) ")


def main():
    build = sys.argv[1]
    gtest_filter = sys.argv[2] if len(sys.argv) > 2 else "routine_traces*"
    folder = "src/sorts"
    skip = {"sort_contract.h", "page_view.h", "observed_view.h", "algorithm_table.h", "signed_index.h",
            "tick_break.h"}
    tried = caught = 0
    survivors = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".h") or name in skip:
            continue
        path = os.path.join(folder, name)
        original = open(path).read()
        lines = original.split("\n")
        for number, line in enumerate(lines):
            if line.lstrip().startswith("//") or "#include" in line or "template <" in line:
                continue
            for m in OPERATOR.finditer(line):
                changed = line[: m.start()] + FLIP[m.group(0)] + line[m.end():]
                mutant = "\n".join(lines[:number] + [changed] + lines[number + 1:])
                open(path, "w").write(mutant)
                try:
                    built = subprocess.run(["cmake", "--build", build, "--target", "unit_tests", "-j8"],
                                           capture_output=True).returncode == 0
                    if not built:
                        continue  # not a program: nothing to catch
                    tried += 1
                    run = subprocess.run([os.path.join(build, "tests", "unit_tests"),
                                          "--gtest_filter=" + gtest_filter, "--gtest_brief=1"],
                                         capture_output=True, timeout=20)
                    if run.returncode != 0:
                        caught += 1
                    else:
                        survivors.append(f"{path}:{number + 1}: {m.group(1)} -> {FLIP[m.group(0)].strip()}: {line.strip()}")
                except subprocess.TimeoutExpired:
                    caught += 1  # a routine that no longer ends is caught too
                finally:
                    open(path, "w").write(original)
    subprocess.run(["cmake", "--build", build, "--target", "unit_tests", "-j8"], capture_output=True)
    print(f"{tried} changes built, {caught} caught, {len(survivors)} not caught")
    for s in survivors:
        print("not caught:", s)
    return 0 if not survivors else 1


if __name__ == "__main__":
    sys.exit(main())
