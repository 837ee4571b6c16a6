#!/usr/bin/env python3
"""The page a routine shows at its k-th checkpoint (or at the end, k = -1),
replayed from the lab's JSON Lines trace on standard input, as 24 rows of
the glyphs the screen draws."""
import json
import sys

LOW = " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


def glyph(c):
    if c == 0 or c == 0xFF:
        return " "
    if c < 0x20:
        return LOW[c]
    if c == 0x7F:
        return "⌂"
    return bytes([c]).decode("cp437")


def main():
    k = int(sys.argv[1])
    lines = iter(sys.stdin)
    start = bytes.fromhex(json.loads(next(lines))["start"])
    chars = list(start)
    checkpoints = 0
    for line in lines:
        e = json.loads(line)
        op = e["op"]
        if op == "store":
            chars[e["cell"]] = e["char"]
        elif op in ("exchange", "exchange_cells"):
            a, b = e["cells"]
            chars[a], chars[b] = chars[b], chars[a]
        elif op == "checkpoint":
            checkpoints += 1
            if checkpoints == k:
                break
    for row in range(24):
        print("".join(glyph(c) for c in chars[row * 80:(row + 1) * 80]))


main()
