#!/usr/bin/env python3
"""Reads the closing lines of several whole runs of addon-bench, one file a run, and prints for
each row the median of its figure, its spread over the runs and the limit."""

import statistics
import sys


def main(paths):
    rows = {}
    for path in paths:
        with open(path, encoding="utf-8") as run:
            for line in run:
                fields = line.split()
                # The benchmark library's own lines name a row with its settings after a slash.
                if len(fields) < 2 or "/" in fields[0] or fields[1] == "failed:":
                    continue
                try:
                    figure = float(fields[1])
                except ValueError:
                    continue
                limit = fields[2] if len(fields) > 2 and fields[2] != "-" else "none"
                rows.setdefault(fields[0], ([], limit))[0].append(figure)
    for name, (figures, limit) in rows.items():
        print(f"{name} {statistics.median(figures):.2f} from {min(figures):.2f} to "
              f"{max(figures):.2f} in {len(figures)} runs, limit {limit}")


if __name__ == "__main__":
    main(sys.argv[1:])
