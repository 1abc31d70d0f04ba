#!/usr/bin/env python3
"""Writes the fraction of pi as 32-bit words, for a C++ initialiser: Blowfish's initial tables."""

import argparse
from pathlib import Path

WORDS = 18 + 4 * 256  # The P-array, then the four S-boxes.
GUARD_BITS = 64  # Absorb the rounding errors of the series.


def arctan_of_inverse(x, one):
    """arctan(1 / x) in the fixed-point form where `one` stands for 1."""
    total, power, n = 0, one // x, 0
    while power:
        total += (-1) ** n * (power // (2 * n + 1))
        power //= x * x
        n += 1
    return total


def pi_words(count):
    one = 1 << (32 * count + GUARD_BITS)
    pi = 16 * arctan_of_inverse(5, one) - 4 * arctan_of_inverse(239, one)  # Machin's formula.
    fraction = (pi - 3 * one) >> GUARD_BITS
    return [(fraction >> (32 * i)) & 0xFFFFFFFF for i in reversed(range(count))]


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("output", type=Path)
    output = parser.parse_args().output
    output.parent.mkdir(parents=True, exist_ok=True)
    output.write_text("".join(f"0x{word:08X},\n" for word in pi_words(WORDS)))


if __name__ == "__main__":
    main()
