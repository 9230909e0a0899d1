#!/usr/bin/env python3
"""Writes the small seed corpus of fuzz_files into fuzz/corpus/. Run once; the files are committed."""
import os
import random

MAP = 204800
HEIGHTS = 409600
UNKNOWN = [c for base in (59, 123, 187, 251) for c in range(base, base + 5)]

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")
os.makedirs(here, exist_ok=True)
rng = random.Random(2024)


def map_bytes(n):
    # Mostly real codes, with runs of unknown ones, some at the very start.
    out = bytearray(rng.choice(UNKNOWN) for _ in range(3))
    while len(out) < n:
        if rng.random() < 0.1:
            out += bytes([rng.choice(UNKNOWN)]) * rng.randint(1, 20)
        else:
            out.append(rng.randrange(256))
    return bytes(out[:n])


corpus = {
    "empty": b"",
    "short": map_bytes(640),
    "map_exact": map_bytes(MAP),
    # Longer than a map, exactly a height file.
    "heights_exact": map_bytes(HEIGHTS),
    # Longer than both.
    "longer": map_bytes(HEIGHTS + 50),
}
for name, data in corpus.items():
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)
