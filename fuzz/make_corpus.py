#!/usr/bin/env python3
"""Writes the fuzzer's seed inputs into fuzz/corpus/, in screen_fuzz.cpp's layout.

Each seed is a short, meaningful session on the screen; the fuzzer mutates from
there. Run again after changing the layout in screen_fuzz.cpp.
"""
import os
import struct

SET_MODE, WINDOW, COLOUR, POINT, LINE, TEXT, SINGLE, DOUBLE, CLEAR = range(9)
MODE_INDEX = {0: 0, 1: 1, 2: 2, 7: 3, -1: 4, 3: 5, 8: 9, 255: 10}
SEMICOLON, ZONE, NEWLINE = range(3)
# Indices into the fuzzer's table of Singles.
ZERO, ONE, BIG, MINUS_BIG, SINGLE_MAX, MINUS_SINGLE_MAX, TINY = 0, 2, 12, 13, 14, 15, 17


def single(v):
    """A Single: a quarter step in -16..15.75 in one byte, else its bit pattern."""
    if -16 <= v < 16 and (v * 4) == int(v * 4):
        return bytes([128 + int(v * 4)])
    return bytes([192]) + struct.pack(">f", v)


def table(index):
    return bytes([index])


def double(v):
    return bytes([192]) + struct.pack(">d", v)


def mode(m):
    return bytes([SET_MODE, MODE_INDEX[m]])


def window(x1, y1, x2, y2):
    return bytes([WINDOW, 0]) + x1 + y1 + x2 + y2


def text(s, sep):
    return bytes([TEXT, len(s), 0]) + bytes(ord(c) - 32 for c in s) + bytes([sep])


def seeds():
    s = single
    yield "attractor", (
        bytes([CLEAR]) + mode(7) + window(s(-20), single(35), s(20), s(-20))
        + text("dx/dt = -Y - Z", NEWLINE) + text("dy/dt = x + a*Y", NEWLINE)
        + b"".join(bytes([COLOUR, 8 + (i % 16), POINT]) + s(i / 4 - 10) + s(5 - i / 8)
                   for i in range(80))
        + bytes([LINE]) + s(-15) + s(-15) + s(15) + s(15))
    yield "text80", (
        b"".join(text("x" * n, sep) for n in (0, 1, 13, 14, 79, 80, 81, 200)
                 for sep in (SEMICOLON, ZONE, NEWLINE))
        + b"".join(text("row", NEWLINE) for _ in range(30))
        + bytes([SINGLE]) + s(0.5) + bytes([ZONE, DOUBLE]) + double(1e16) + bytes([NEWLINE]))
    yield "text40", (
        mode(1) + mode(0) + b"".join(text("zone", ZONE) for _ in range(8))
        + b"".join(bytes([SINGLE]) + s(v) + bytes([ZONE]) for v in (-1.5, 0, 15.75, 1e-7))
        + bytes([SINGLE]) + table(SINGLE_MAX) + bytes([NEWLINE, CLEAR]))
    yield "far", (
        mode(2) + window(table(MINUS_BIG), table(MINUS_BIG), table(BIG), table(BIG))
        + bytes([POINT]) + table(BIG) + table(ZERO)
        + bytes([POINT]) + table(ZERO) + table(ZERO)
        + bytes([LINE]) + table(MINUS_SINGLE_MAX) + table(ZERO) + table(SINGLE_MAX) + table(ONE)
        + window(table(ZERO), table(ZERO), table(TINY), table(TINY))
        + bytes([POINT]) + table(TINY) + table(ZERO)
        + bytes([LINE]) + table(ZERO) + table(ZERO) + table(BIG) + table(MINUS_BIG))
    # Found by the fuzzer: a line across the whole screen whose far end lies beyond
    # 64-bit pixel numbers after clipping, so nothing of it was drawn.
    yield "line-far-beyond-the-box", (
        mode(7) + window(single(-20), single(35), single(20), single(-20))
        + bytes([LINE]) + table(MINUS_SINGLE_MAX) + table(ZERO) + single(2e18) + table(ZERO))
    yield "refusals", (
        mode(7) + bytes([WINDOW, 3]) + s(1) + s(2) + bytes([WINDOW, 1]) + s(1) + s(2) + s(3)
        + bytes([COLOUR, 8 + 16, COLOUR, 8 - 1, COLOUR, 255]) + mode(-1) + mode(3) + mode(8)
        + mode(7) + bytes([POINT]) + s(0) + s(0) + mode(255) + bytes([CLEAR]))


def main():
    folder = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
