#!/usr/bin/env python3
"""Fails when a folder of src/ includes from a folder it may not use.

The layers, top to bottom: app (and the companion tools in lab) on top; ui,
runner and title; page and sorts; the emulated PC at the bottom, in terminal
(the terminal that draws and reads it) and pc (the PC itself). pc has two
floors of its own, as an emulator keeps the hardware apart from the BIOS:
pc/services (BIOS, console, screen library, files, heap) reach pc/devices
(video memory, vector table, type-ahead buffer, timer, doorbell, the machine
seam) as a program would, and the devices know nothing of the services.
The lab has floors of its own, in the order its data flows: lab/formats
(JSON text, the output file, progress, deflate) at the bottom; lab/run (the
lab's page, one recording of a run, the held run and its log, an
operation's words); lab/view (the lesson view's model and the watch);
lab/outputs (compare, growth's plot, trace, record, the lesson page); and
lab itself (the command line) on top, beside lab/web (the lesson page's
WebAssembly, the same outputs behind a module's exports).
pc/ itself keeps the pieces both floors share and that use nothing: code
page 437, the UTF-8 decoder, the version. Each folder may use only the
folders listed for it here; "pc" above the PC stands for all three.
"""
import os
import re
import sys

PC = {"pc", "pc/devices", "pc/services"}
# What every floor of the lab may use beneath the lab.
LAB_BELOW = {"runner", "ui", "title", "page", "sorts", "terminal"} | PC

MAY_USE = {
    "app": {"ui", "runner", "title", "page", "sorts", "terminal"} | PC,
    "lab": {"lab/outputs", "lab/view", "lab/run", "lab/formats"} | LAB_BELOW,
    "lab/outputs": {"lab/view", "lab/run", "lab/formats"} | LAB_BELOW,
    # The lesson page's WebAssembly: the lab's outputs behind a module's
    # exports, in place of the command line.
    "lab/web": {"lab/outputs", "lab/run", "lab/formats"} | LAB_BELOW,
    "lab/view": {"lab/run", "lab/formats"} | LAB_BELOW,
    "lab/run": {"lab/formats"} | LAB_BELOW,
    "lab/formats": LAB_BELOW,
    "runner": {"ui", "page", "sorts"} | PC,
    "ui": {"page", "sorts"} | PC,
    "title": {"sorts"} | PC,
    "page": {"sorts"} | PC,
    "sorts": PC,
    "terminal": PC,
    "pc/services": {"pc/devices", "pc"},
    "pc/devices": {"pc"},
    "pc": set(),
    ".": {"app", "terminal"} | PC,  # main.cpp: the program on the host machine
}


def layer_of(parts):
    """The layer of a path inside src/ (a file's folders, or an include's)."""
    if parts[0] in ("pc", "lab") and len(parts) > 2:
        return parts[0] + "/" + parts[1]
    return parts[0]

INCLUDE = re.compile(r'\s*#\s*include\s+"([^"]+)"')
# Lua's headers: the sandbox of a routine file is the one file that knows
# Lua, so that the lab builds without it.
LUA_INCLUDE = re.compile(r'\s*#\s*include\s+[<"](lua\.hpp|lua\.h|lauxlib\.h|lualib\.h)[>"]')
LUA_FILE = ("lab", "run", "user_routine_lua.cpp")


def main(src):
    faults = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            path = os.path.join(root, name)
            rel = os.path.relpath(path, src).split(os.sep)
            folder = layer_of(rel) if len(rel) > 1 else "."
            if folder not in MAY_USE:
                faults.append(f"{path}: folder src/{folder}/ has no place in the layers")
                continue
            with open(path, errors="replace") as f:
                for number, line in enumerate(f, 1):
                    if LUA_INCLUDE.match(line) and tuple(rel) != LUA_FILE:
                        faults.append(f"{path}:{number}: only src/lab/run/user_routine_lua.cpp includes Lua")
                    m = INCLUDE.match(line)
                    if not m or "/" not in m.group(1):
                        continue
                    used = layer_of(m.group(1).split("/"))
                    if used != folder and used not in MAY_USE[folder]:
                        faults.append(f"{path}:{number}: src/{folder}/ may not include {m.group(1)}")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else "src"))
