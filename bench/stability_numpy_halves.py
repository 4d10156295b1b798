"""The rank stability count as a careful NumPy user would write it: the
scores of every setting of the first half of the criteria tabulated once,
those of the second half once, and each block of the first half's rows
added to the whole second table by broadcasting; ranks from one sort of the
keys, counts by bincount. The fair yardstick for `siftsort-tool stability`,
beside the plain one in stability_numpy.py (which builds every setting's
priorities and multiplies them out).

    /usr/bin/python3 bench/stability_numpy_halves.py DATA_FILE [--within D]

Prints JSON as stability_numpy.py does: the settings, the count of every
object at every rank (objects in the order of the file's ranking) and the
seconds the counting took.
"""
import argparse
import itertools
import json
import time

import numpy as np

from stability_numpy import read_tables

BLOCK = 1 << 18  # settings per broadcast block, to bound the memory


def half_scores(weights, ratings, low, high, criteria):
    """Every setting of these criteria as a row of each object's partial
    score (times the object count, to leave room for the tie key)."""
    values = [np.sign(weights[k]) * np.arange(low[k], high[k] + 1) for k in criteria]
    if not values:
        return np.zeros((1, len(ratings)), dtype=np.int32)
    grid = np.array(list(itertools.product(*values)), dtype=np.int32)
    return grid @ ratings[:, criteria].T.astype(np.int32)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--within", type=int, default=2)
    args = parser.parse_args()
    weights, ratings = read_tables(args.file)
    n = len(ratings)
    order = np.argsort(-(ratings @ weights), kind="stable")
    ratings = ratings[order]
    low = np.maximum(1, np.abs(weights) - args.within)
    high = np.minimum(9, np.abs(weights) + args.within)
    total = int(np.prod(high - low + 1))
    c = len(weights)
    tie = np.arange(n - 1, -1, -1, dtype=np.int32)  # earlier in the ranking wins a tie

    started = time.perf_counter()
    first = half_scores(weights, ratings, low, high, list(range(c // 2))) * n
    second = half_scores(weights, ratings, low, high, list(range(c // 2, c))) * n + tie
    rows = max(1, BLOCK // len(second))
    counts = np.zeros(n * n, dtype=np.int64)
    for start in range(0, len(first), rows):
        keys = (first[start:start + rows, None, :] + second[None, :, :]).reshape(-1, n)
        places = np.argsort(-keys, axis=1)
        # Object places[s, r] takes rank r: cell object x n + rank.
        counts += np.bincount((places * n + np.arange(n)).ravel(), minlength=n * n)
    seconds = time.perf_counter() - started
    print(json.dumps({"settings": total, "counts": counts.reshape(n, n).tolist(), "seconds": seconds}))


if __name__ == "__main__":
    main()
