"""Pixels of a picture for which a condition holds, for the end-to-end checks' screens.

Reads 8-bit RGB (ImageMagick's rgb:- output) on standard input. The condition is a numpy
expression of r, g, b (0 to 1), hi and lo (the largest and smallest of the three) and abs,
with & and | for and and or. Prints how many pixels hold it; with --mask WIDTH, writes them as a
PGM picture of that width instead (white where it holds), for ImageMagick to go on with.
ImageMagick's own -fx takes seconds of processor time for one screen.
"""
import sys

import numpy as np


def main(args):
    width = None
    if args[0] == "--mask":
        width = int(args[1])
        args = args[2:]
    rgb = np.frombuffer(sys.stdin.buffer.read(), dtype=np.uint8).reshape(-1, 3) / 255.0
    r, g, b = rgb[:, 0], rgb[:, 1], rgb[:, 2]
    names = {"r": r, "g": g, "b": b, "hi": rgb.max(axis=1), "lo": rgb.min(axis=1), "abs": np.abs}
    held = np.asarray(eval(args[0], {"__builtins__": {}}, names), dtype=bool)
    if width is None:
        print(int(held.sum()))
        return
    height = held.size // width
    sys.stdout.buffer.write(b"P5 %d %d 255\n" % (width, height))
    sys.stdout.buffer.write((held[: width * height] * 255).astype(np.uint8).tobytes())


main(sys.argv[1:])
