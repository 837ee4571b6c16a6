#!/usr/bin/env python3
"""Fails when a folder of src/ includes from a folder it may not use.

The layers, top to bottom: app (and the companion tools in lab) on top; ui,
runner and title; page and sorts; the emulated PC at the bottom, in pc (the
PC itself) and terminal (the terminal that draws and reads it). Each folder
may use only the folders listed for it here.
"""
import os
import re
import sys

MAY_USE = {
    "app": {"ui", "runner", "title", "page", "sorts", "terminal", "pc"},
    "lab": {"runner", "ui", "title", "page", "sorts", "terminal", "pc"},
    "runner": {"ui", "page", "sorts", "pc"},
    "ui": {"page", "sorts", "pc"},
    "title": {"sorts", "pc"},
    "page": {"sorts", "pc"},
    "sorts": {"pc"},
    "terminal": {"pc"},
    "pc": set(),
    ".": {"app", "terminal", "pc"},  # main.cpp: the program on the host machine
}

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')


def main(src):
    faults = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).split(os.sep)
            folder = rel[0] if len(rel) > 1 else "."
            if folder not in MAY_USE:
                faults.append(f"{path}: folder src/{folder}/ has no place in the layers")
                continue
            with open(path, errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    used = m.group(1).split("/")[0]
                    if used != folder and used not in MAY_USE[folder]:
                        faults.append(f"{path}:{number}: src/{folder}/ may not include {m.group(1)}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
