"""The rank stability count done as a user would do it with NumPy: every
setting as a row of a priority matrix, scores by a matrix product, ranks by
a sort, counts by bincount. The yardstick for `siftsort-tool stability`.

    /usr/bin/python3 bench/stability_numpy.py DATA_FILE [--within D]

Prints JSON: the settings, the count of every object at every rank (objects
in the order of the file's ranking) and the seconds the counting took.
"""
import argparse
import json
import struct
import sys
import time

import numpy as np

CHUNK = 1 << 20  # settings per block, to bound the memory


def read_tables(path):
    data = open(path, "rb").read()
    if len(data) != 1811 or data[:5] != b"S&S1a":
        sys.exit("not a Sift & Sort data file: " + path)
    weights = []
    for k in range(10):
        w = struct.unpack("<b", data[5 + 42 * k + 41:5 + 42 * k + 42])[0]
        if w == 0:
            break
        weights.append(w)
    ratings = []
    base = 5 + 42 * 11
    for j in range(20):
        record = data[base + 64 * j:base + 64 * (j + 1)]
        if struct.unpack("<h", record[62:64])[0] == 0:
            break
        ratings.append(list(struct.unpack("<10b", record[51:61]))[:len(weights)])
    return np.array(weights), np.array(ratings)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("file")
    parser.add_argument("--within", type=int, default=2)
    args = parser.parse_args()
    weights, ratings = read_tables(args.file)
    n = len(ratings)
    # The ranking as the program shows it: descending score, ties in file order.
    order = np.argsort(-(ratings @ weights), kind="stable")
    ratings = ratings[order]
    sign = np.sign(weights)
    low = np.maximum(1, np.abs(weights) - args.within)
    high = np.minimum(9, np.abs(weights) + args.within)
    sizes = high - low + 1
    total = int(np.prod(sizes))
    tie = np.arange(n - 1, -1, -1)  # earlier in the ranking wins a tie

    started = time.perf_counter()
    counts = np.zeros(n * n, dtype=np.int64)
    for start in range(0, total, CHUNK):
        index = np.arange(start, min(total, start + CHUNK))
        priorities = np.empty((len(index), len(weights)), dtype=np.int64)
        for k in range(len(weights)):
            priorities[:, k] = sign[k] * (low[k] + index % sizes[k])
            index = index // sizes[k]
        keys = (priorities @ ratings.T) * n + tie
        places = np.argsort(-keys, axis=1)
        ranks = np.empty_like(places)
        np.put_along_axis(ranks, places, np.arange(n), axis=1)
        counts += np.bincount((np.arange(n) * n + ranks).ravel(), minlength=n * n)
    seconds = time.perf_counter() - started
    print(json.dumps({"settings": total, "counts": counts.reshape(n, n).tolist(), "seconds": seconds}))


if __name__ == "__main__":
    main()
