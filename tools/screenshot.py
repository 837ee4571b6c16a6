#!/usr/bin/env python3
"""Pictures of the real Ravelbox screen, taken from the running program.

The program runs in a tmux server of its own, in a window of 80x25 cells with
COLORTERM=truecolor; keys go in with send-keys and the screen comes back with
`capture-pane -p -e -N` (characters with their SGR colour codes). Each capture
becomes an SVG: one coloured rectangle per run of cells, the glyphs as text in
a monospace font, colours in the VGA palette.

    tools/screenshot.py --binary build/ravelbox            # docs/*.svg
    tools/screenshot.py --binary build/ravelbox --quick DIR # menu only, checked
    tools/screenshot.py --convert CAPTURE OUT.svg           # a saved capture
    tools/screenshot.py --watch build/ravelbox-lab          # docs/watch.svg, 161x28

Standard library only.
"""

from __future__ import annotations

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
from dataclasses import dataclass, replace
from pathlib import Path

COLS = 80
ROWS = 25

# The sixteen colours of the VGA text modes, in VGA order (blue = 1, red = 4).
VGA_PALETTE = (
    (0x00, 0x00, 0x00),  # black
    (0x00, 0x00, 0xAA),  # blue
    (0x00, 0xAA, 0x00),  # green
    (0x00, 0xAA, 0xAA),  # cyan
    (0xAA, 0x00, 0x00),  # red
    (0xAA, 0x00, 0xAA),  # magenta
    (0xAA, 0x55, 0x00),  # brown
    (0xAA, 0xAA, 0xAA),  # light gray
    (0x55, 0x55, 0x55),  # dark gray
    (0x55, 0x55, 0xFF),  # light blue
    (0x55, 0xFF, 0x55),  # light green
    (0x55, 0xFF, 0xFF),  # light cyan
    (0xFF, 0x55, 0x55),  # light red
    (0xFF, 0x55, 0xFF),  # light magenta
    (0xFF, 0xFF, 0x55),  # yellow
    (0xFF, 0xFF, 0xFF),  # bright white
)

# ANSI numbers its eight colours red = 1, yellow = 3, blue = 4: the VGA colour
# that each ANSI number stands for.
ANSI_TO_VGA = (0, 4, 2, 6, 1, 5, 3, 7)

DEFAULT_FG = VGA_PALETTE[7]
DEFAULT_BG = VGA_PALETTE[0]

CELL_W = 10
CELL_H = 20
FONT_SIZE = 16
FONT_FAMILY = "DejaVu Sans Mono, Menlo, Consolas, Liberation Mono, monospace"


def ansi_index_colour(n: int) -> tuple[int, int, int]:
    """One of the 256 indexed colours, the first sixteen mapped onto VGA."""
    if n < 8:
        return VGA_PALETTE[ANSI_TO_VGA[n]]
    if n < 16:
        return VGA_PALETTE[ANSI_TO_VGA[n - 8] + 8]
    if n < 232:
        n -= 16
        steps = (0, 95, 135, 175, 215, 255)
        return (steps[n // 36], steps[(n // 6) % 6], steps[n % 6])
    level = 8 + 10 * (n - 232)
    return (level, level, level)


@dataclass(frozen=True)
class Style:
    fg: tuple[int, int, int] | None = None  # None: the terminal's default
    bg: tuple[int, int, int] | None = None
    bold: bool = False
    underline: bool = False
    reverse: bool = False
    hidden: bool = False

    def colours(self) -> tuple[tuple[int, int, int], tuple[int, int, int]]:
        fg = self.fg or DEFAULT_FG
        bg = self.bg or DEFAULT_BG
        return (bg, fg) if self.reverse else (fg, bg)


@dataclass(frozen=True)
class Cell:
    char: str
    style: Style


def apply_sgr(style: Style, params: list[int]) -> Style:
    """The style after one SGR sequence; unknown codes are left alone."""
    i = 0
    if not params:
        params = [0]
    while i < len(params):
        p = params[i]
        if p == 0:
            style = Style()
        elif p == 1:
            style = replace(style, bold=True)
        elif p == 22:
            style = replace(style, bold=False)
        elif p == 4:
            style = replace(style, underline=True)
        elif p == 24:
            style = replace(style, underline=False)
        elif p == 7:
            style = replace(style, reverse=True)
        elif p == 27:
            style = replace(style, reverse=False)
        elif p == 8:
            style = replace(style, hidden=True)
        elif p == 28:
            style = replace(style, hidden=False)
        elif 30 <= p <= 37:
            style = replace(style, fg=ansi_index_colour(p - 30))
        elif 90 <= p <= 97:
            style = replace(style, fg=ansi_index_colour(p - 90 + 8))
        elif 40 <= p <= 47:
            style = replace(style, bg=ansi_index_colour(p - 40))
        elif 100 <= p <= 107:
            style = replace(style, bg=ansi_index_colour(p - 100 + 8))
        elif p == 39:
            style = replace(style, fg=None)
        elif p == 49:
            style = replace(style, bg=None)
        elif p in (38, 48) and i + 1 < len(params):
            colour = None
            if params[i + 1] == 5 and i + 2 < len(params):
                colour = ansi_index_colour(params[i + 2] & 0xFF)
                i += 2
            elif params[i + 1] == 2 and i + 4 < len(params):
                r, g, b = (v & 0xFF for v in params[i + 2 : i + 5])
                colour = (r, g, b)
                i += 4
            else:
                i += 1
            if colour is not None:
                style = replace(style, fg=colour) if p == 38 else replace(style, bg=colour)
        i += 1
    return style


def sgr_params(text: str) -> list[int]:
    """SGR parameters, the colon form (38:2::r:g:b, 38:5:n) written out as
    the semicolon form."""
    params: list[int] = []
    for group in text.split(";") if text else []:
        sub = group.split(":")
        num = [int(v) if v.isdigit() else 0 for v in sub]
        if len(sub) > 1 and num[0] in (38, 48):
            if num[1] == 2 and len(num) >= 5:
                params += [num[0], 2] + num[-3:]
            elif num[1] == 5 and len(num) >= 3:
                params += [num[0], 5, num[2]]
            continue
        params.append(num[0])
    return params


# CSI ... final byte, OSC ... BEL or ST, or a lone two-byte escape.
ESCAPE = re.compile(r"\x1b(?:\[([0-9;:?]*)([@-~])|\][^\x07\x1b]*(?:\x07|\x1b\\)|.)", re.S)


def parse_capture(text: str, cols: int = COLS, rows: int = ROWS) -> list[list[Cell]]:
    """Cells of a `capture-pane -p -e -N` text. tmux carries the style from one
    line to the next, so the state does too; cells tmux did not send (the end
    of a line never written) are blanks in the default colours."""
    style = Style()
    grid: list[list[Cell]] = []
    for line in text.split("\n")[:rows]:
        row: list[Cell] = []
        pos = 0
        while pos < len(line):
            m = ESCAPE.match(line, pos)
            if m:
                if m.group(2) == "m":
                    style = apply_sgr(style, sgr_params(m.group(1)))
                pos = m.end()
                continue
            ch = line[pos]
            pos += 1
            if ch < " " or ch == "\x7f":
                ch = " "
            row.append(Cell(ch, style))
        del row[cols:]
        row.extend(Cell(" ", Style()) for _ in range(cols - len(row)))
        grid.append(row)
    while len(grid) < rows:
        grid.append([Cell(" ", Style()) for _ in range(cols)])
    return grid


def hex_colour(rgb: tuple[int, int, int]) -> str:
    return "#%02X%02X%02X" % rgb


def xml_text(s: str) -> str:
    return s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


# Block glyphs are drawn as rectangles, so that they fill the cell as on the
# PC whatever the font: (left, top, width, height) in fractions of a cell.
BLOCKS = {
    "\u2588": (0.0, 0.0, 1.0, 1.0),  # full block
    "\u2584": (0.0, 0.5, 1.0, 0.5),  # lower half
    "\u2580": (0.0, 0.0, 1.0, 0.5),  # upper half
    "\u258C": (0.0, 0.0, 0.5, 1.0),  # left half
    "\u2590": (0.5, 0.0, 0.5, 1.0),  # right half
}


def render_svg(grid: list[list[Cell]], title: str = "Ravelbox") -> str:
    """One <g class="row"> per screen row: background rectangles whose widths
    cover the row's cells, then one <text> per glyph, each at its own cell, so
    that no renderer's handling of a font's advance can shift the columns."""
    rows = len(grid)
    cols = len(grid[0]) if grid else 0
    width, height = cols * CELL_W, rows * CELL_H
    out = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}" data-cols="{cols}" data-rows="{rows}">',
        f"<title>{xml_text(title)}</title>",
        f'<g font-family="{FONT_FAMILY}" font-size="{FONT_SIZE}" shape-rendering="crispEdges">',
    ]
    baseline = CELL_H - 5
    for r, row in enumerate(grid):
        out.append(f'<g class="row" data-row="{r}" transform="translate(0 {r * CELL_H})">')
        c = 0
        while c < cols:
            bg = row[c].style.colours()[1]
            start = c
            while c < cols and row[c].style.colours()[1] == bg:
                c += 1
            out.append(
                f'<rect x="{start * CELL_W}" y="0" width="{(c - start) * CELL_W}" '
                f'height="{CELL_H}" fill="{hex_colour(bg)}"/>'
            )
        c = 0
        while c < cols:
            cell = row[c]
            if cell.char == " " or cell.style.hidden:
                c += 1
                continue
            # One group per run of glyphs that share colour and weight.
            key = (cell.style.colours()[0], cell.style.bold, cell.style.underline)
            extra = ' font-weight="bold"' if key[1] else ""
            extra += ' text-decoration="underline"' if key[2] else ""
            out.append(f'<g fill="{hex_colour(key[0])}"{extra}>')
            while c < cols:
                cell = row[c]
                if cell.char == " " or cell.style.hidden:
                    c += 1
                    continue
                if (cell.style.colours()[0], cell.style.bold, cell.style.underline) != key:
                    break
                x = c * CELL_W
                block = BLOCKS.get(cell.char)
                if block:
                    bx, by, bw, bh = block
                    out.append(
                        f'<rect x="{x + bx * CELL_W:g}" y="{by * CELL_H:g}" '
                        f'width="{bw * CELL_W:g}" height="{bh * CELL_H:g}"/>'
                    )
                else:
                    out.append(f'<text x="{x}" y="{baseline}">{xml_text(cell.char)}</text>')
                c += 1
            out.append("</g>")
        out.append("</g>")
    out.append("</g>")
    out.append("</svg>")
    return "\n".join(out) + "\n"


def check_svg(path: Path, cols: int = COLS, rows: int = ROWS) -> None:
    """Raises ValueError unless the file is well-formed SVG whose row groups
    cover exactly cols x rows cells."""
    try:
        root = ET.parse(path).getroot()
    except ET.ParseError as e:
        raise ValueError(f"{path}: not well-formed: {e}") from e
    ns = "{http://www.w3.org/2000/svg}"
    if root.tag != ns + "svg":
        raise ValueError(f"{path}: root element is {root.tag}, not svg")
    row_groups = [g for g in root.iter(ns + "g") if g.get("class") == "row"]
    if len(row_groups) != rows:
        raise ValueError(f"{path}: {len(row_groups)} rows, expected {rows}")
    for r, g in enumerate(row_groups):
        if g.get("data-row") != str(r):
            raise ValueError(f"{path}: row group {r} is marked {g.get('data-row')}")
        covered = 0
        for rect in g.findall(ns + "rect"):
            if int(rect.get("x")) != covered:
                raise ValueError(f"{path}: row {r} has a gap or overlap at x={rect.get('x')}")
            covered += int(rect.get("width"))
        if covered != cols * CELL_W:
            raise ValueError(f"{path}: row {r} covers {covered // CELL_W} cells, expected {cols}")


def text_of(grid: list[list[Cell]]) -> list[str]:
    return ["".join(c.char for c in row) for row in grid]


# --- driving the program in tmux -------------------------------------------


class Tmux:
    """A tmux server of our own with one window (80x25 unless told) running one command."""

    def __init__(self, command: list[str], cols: int = COLS, rows: int = ROWS):
        if shutil.which("tmux") is None:
            raise RuntimeError("tmux is not installed")
        self.socket = f"ravelbox-shot-{os.getpid()}"
        self.base = ["tmux", "-L", self.socket, "-f", "/dev/null"]
        env_command = ["env", "COLORTERM=truecolor"] + command
        # The status line goes off before the window exists, so the program
        # sees 25 rows from its first moment.
        self.run(
            "set-option", "-g", "status", "off", ";",
            "set-option", "-g", "remain-on-exit", "on", ";",
            "new-session", "-d", "-s", "shot", "-x", str(cols), "-y", str(rows),
            " ".join(shell_quote(a) for a in env_command),
        )

    def run(self, *args: str) -> str:
        result = subprocess.run(self.base + list(args), capture_output=True, text=True, check=True)
        return result.stdout

    def send(self, *keys: str) -> None:
        for key in keys:
            self.run("send-keys", "-t", "shot", key)
            time.sleep(0.15)

    def capture(self) -> str:
        return self.run("capture-pane", "-p", "-e", "-N", "-t", "shot")

    def dead(self) -> bool:
        return self.run("display-message", "-p", "-t", "shot", "#{pane_dead}").strip() == "1"

    def close(self) -> None:
        subprocess.run(self.base + ["kill-server"], capture_output=True)


def shell_quote(s: str) -> str:
    return "'" + s.replace("'", "'\\''") + "'"


def wait_for(tmux: Tmux, test, timeout: float, what: str, interval: float = 0.1) -> str:
    deadline = time.monotonic() + timeout
    while True:
        text = tmux.capture()
        if test(text_of(parse_capture(text)), text):
            return text
        if tmux.dead():
            raise RuntimeError(f"the program ended while waiting for {what}")
        if time.monotonic() > deadline:
            raise RuntimeError(f"timed out waiting for {what}; screen was:\n" + "\n".join(text_of(parse_capture(text))))
        time.sleep(interval)


def menu_shown(lines: list[str], _raw: str) -> bool:
    return lines[0].startswith(" EXIT") and "perform sort" in lines[2]


def shoot_menu(binary: str) -> str:
    """The first menu screen, the title skipped by an argument."""
    tmux = Tmux([binary, "menu"])
    try:
        wait_for(tmux, menu_shown, 10, "the main menu")
        time.sleep(0.3)
        return tmux.capture()
    finally:
        tmux.close()


# Algorithm menu items (in menu order) and slow motion items, by their labels.
ALGORITHMS = (
    "radix exchange", "quicksort", "quicker quicksort", "median-of-3 quicksort",
    "Singleton's algorithm", "heapsort", "treesort-3", "Shell's sort #1",
    "Shell's sort #2", "simple sifting", "straight insertion", "shuttle sort",
    "bubble sort", "your sort",
)
SLOW_LABELS = ("1", "2", "4", "8", "16", "32")


# The sort pictures: file, routine, slow motion factor, seconds of running.
# Each is taken about half way through the run.
SORT_SHOTS = (
    ("sorting.svg", "radix exchange", "4", 4.0),
    ("heapsort.svg", "heapsort", "8", 8.0),
)


def shoot_sorting(binary: str, algorithm: str, slow: str, seconds: float) -> str:
    """A sort part of the way through: main menu item 3 picks the routine,
    item 4 the slow motion factor, item 2 starts the run."""
    tmux = Tmux([binary, "sort"])
    try:
        wait_for(tmux, menu_shown, 10, "the main menu")
        tmux.send(*["Down"] * 3, "Enter")
        tmux.send(*["Down"] * ALGORITHMS.index(algorithm), "Enter")
        wait_for(tmux, lambda lines, _: lines[24].startswith(algorithm + ";"), 5, "the algorithm setting")
        tmux.send("Down", "Enter")  # the main menu reopens on item 3
        tmux.send(*["Down"] * SLOW_LABELS.index(slow), "Enter")
        wait_for(tmux, lambda lines, _: f"slowed by {slow}" in lines[24] or slow == "1", 5, "the slow factor")
        tmux.send("Up", "Up", "Enter")  # from item 4 up to "perform sort"
        wait_for(tmux, lambda lines, _: "ENTER to start" in lines[24], 10, "the start prompt")
        tmux.send("Enter")
        time.sleep(seconds)
        return tmux.capture()
    finally:
        tmux.close()


def banner_shape(lines: list[str], top: int) -> list[str]:
    return ["".join("#" if ch != " " else " " for ch in line[:78]) for line in lines[top : top + 7]]


def title_complete(lines: list[str], _raw: str) -> bool:
    """The three banners stand complete when their shapes agree, hold strokes,
    and rows 7 and 15 between them are blank."""
    first = banner_shape(lines, 0)
    return (
        any("#" in row for row in first)
        and first == banner_shape(lines, 8) == banner_shape(lines, 16)
        and lines[7][:78].strip() == ""
        and lines[15][:78].strip() == ""
    )


def shoot_title(binary: str) -> str:
    """The finished title: no argument, captured in the hold after the replay,
    once it shows complete and a capture a little later is the same."""
    tmux = Tmux([binary])
    try:
        while True:
            first = wait_for(tmux, title_complete, 60, "the finished title", interval=0.05)
            time.sleep(0.4)
            text = tmux.capture()
            if text == first:
                return text
    finally:
        tmux.close()


WATCH_COLS, WATCH_ROWS = 161, 28


def shoot_watch(lab: str) -> str:
    """Two routines raced side by side by ravelbox-lab watch, paused part of the way."""
    # Stepped by checkpoints alike, as the program would pace them.
    tmux = Tmux([lab, "watch", "quicksort", "heapsort", "--pace", "program"], WATCH_COLS, WATCH_ROWS)
    try:
        # The panels lie past the 80x25 that the waits parse: the raw capture is looked at.
        wait_for(tmux, lambda _lines, raw: "heapsort, random page 1" in raw, 10, "the watch's panels")
        tmux.send("Space", "Home")
        tmux.run("send-keys", "-t", "shot", "-N", "1500", "Right")
        wait_for(tmux, lambda _lines, raw: "ck 1500/6071" in raw, 20, "the 1500th checkpoint")
        return tmux.capture()
    finally:
        tmux.close()


def write_svg(capture: str, out: Path, title: str, cols: int = COLS, rows: int = ROWS) -> None:
    out.parent.mkdir(parents=True, exist_ok=True)
    out.write_text(render_svg(parse_capture(capture, cols, rows), title), encoding="utf-8")
    check_svg(out, cols, rows)
    print(f"wrote {out}")


def main(argv: list[str]) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--binary", default="build/ravelbox", help="the ravelbox program (default: build/ravelbox)")
    ap.add_argument("--out", default="docs", help="folder for the SVG files (default: docs)")
    ap.add_argument("--quick", metavar="DIR", help="take the first menu screen only, into DIR, and check it")
    ap.add_argument("--convert", nargs=2, metavar=("CAPTURE", "SVG"), help="convert a saved capture-pane -e text")
    ap.add_argument("--watch", metavar="LAB", help="take the watch picture from ravelbox-lab LAB, into --out")
    ap.add_argument("--only", choices=("menu", "sorting", "title"), action="append", help="take only these pictures")
    ap.add_argument("--algorithm", choices=ALGORITHMS, help="take one sort picture of this routine instead, as ROUTINE.svg")
    ap.add_argument("--slow", default="8", choices=SLOW_LABELS, help="slow motion factor for --algorithm")
    ap.add_argument("--seconds", type=float, default=5.0, help="how long --algorithm runs before the picture")
    args = ap.parse_args(argv)

    if args.convert:
        capture, out = args.convert
        write_svg(Path(capture).read_text(encoding="utf-8"), Path(out), "Ravelbox")
        return 0

    if args.watch:
        write_svg(shoot_watch(os.path.abspath(args.watch)), Path(args.out) / "watch.svg",
                  "ravelbox-lab watch: quicksort and heapsort raced, paused", WATCH_COLS, WATCH_ROWS)
        return 0

    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        print(f"screenshot: no program at {binary}", file=sys.stderr)
        return 2

    if args.quick:
        write_svg(shoot_menu(binary), Path(args.quick) / "menu.svg", "Ravelbox: the main menu")
        return 0

    out = Path(args.out)
    wanted = args.only or ["menu", "sorting", "title"]
    if "menu" in wanted:
        write_svg(shoot_menu(binary), out / "menu.svg", "Ravelbox: the main menu")
    if "sorting" in wanted:
        shots = SORT_SHOTS
        if args.algorithm:
            slug = re.sub("[^a-z0-9]+", "-", args.algorithm.lower()).strip("-")
            shots = ((f"{slug}.svg", args.algorithm, args.slow, args.seconds),)
        for name, algorithm, slow, seconds in shots:
            write_svg(
                shoot_sorting(binary, algorithm, slow, seconds),
                out / name,
                f"Ravelbox: {algorithm} part of the way through",
            )
    if "title" in wanted:
        write_svg(shoot_title(binary), out / "title.svg", "Ravelbox: the title")
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except (RuntimeError, ValueError, subprocess.CalledProcessError) as e:
        print(f"screenshot: {e}", file=sys.stderr)
        sys.exit(1)
