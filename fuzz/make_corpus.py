#!/usr/bin/env python3
"""Writes the small seed corpus of fuzz_files into fuzz/corpus/. Run once; the files are committed.

Each seed describes a file as fuzz_files reads it: a first byte that says how its length is given
(0: any length from the next three bytes, 1: the map's size and 2: the height file's size, each
give or take the signed next byte, 3: the rest of the input as it is), three bytes for that, then
a pattern repeated to fill the file."""
import os
import random

UNKNOWN = [c for base in (59, 123, 187, 251) for c in range(base, base + 5)]

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
for name in os.listdir(here):
    os.remove(os.path.join(here, name))
rng = random.Random(2024)


def codes(n):
    # Mostly real codes, with runs of unknown ones, some at the very start.
    out = bytearray(rng.choice(UNKNOWN) for _ in range(3))
    while len(out) < n:
        if rng.random() < 0.1:
            out += bytes([rng.choice(UNKNOWN)]) * rng.randint(1, 20)
        else:
            out.append(rng.randrange(256))
    return bytes(out[:n])


def near(kind, delta, pattern):
    return bytes([kind, delta & 0xFF, 0, 0]) + pattern


def any_length(length, pattern):
    return bytes([0, length & 0xFF, (length >> 8) & 0xFF, (length >> 16) & 0xFF]) + pattern


corpus = {
    "empty": b"",
    "short": bytes([3, 0, 0, 0]) + codes(640),
    "map_one_short": near(1, -1, codes(641)),
    "map_exact": near(1, 0, codes(1000)),
    "map_longer": near(1, 77, codes(333)),
    "heights_one_short": near(2, -1, codes(1280)),
    "heights_exact": near(2, 0, codes(999)),
    "longer": near(2, 50, codes(4000)),
    "between": any_length(300000, codes(2048)),
}
for name, data in corpus.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
