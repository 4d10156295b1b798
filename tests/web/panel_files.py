"""The stored files of the panel's tests, written into DIR:
  supplier.ss   the README's walk (Bravo and Delta tie at 16)
  negative.ss   every score below 0, two of them tied
  single.ss     one criterion
  bench.ss      ten criteria and twenty objects, the stability bench's file
  finance.ss, support.ss, ops.ss   the README's three members of a group
  good.csv, bad.csv   a sheet import takes, and one it refuses
usage: python3 tests/web/panel_files.py DIR"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tool", "tests", "report"))
sys.path.insert(0, os.path.join(ROOT, "bench"))
from sift_image import WORKED_EXAMPLE, image  # noqa: E402
from stability_bench import write_data_file  # noqa: E402

FILES = {
    "supplier.ss": WORKED_EXAMPLE,
    "negative.ss": image([(b"Cost", -6), (b"Noise", -2), (b"Looks", 1)],
                         [(b"Loud", [3, 5, 1]), (b"Dear", [3, 4, 4]), (b"Plain", [2, 2, 1]), (b"Quiet", [4, 1, 4])]),
    "single.ss": image([(b"Speed", 4)], [(b"Slow", [1]), (b"Fast", [5]), (b"Middling", [3]), (b"Same", [3])]),
    "finance.ss": image([(b"Price", -8), (b"Quality", 5), (b"Support", 2)],
                        [(b"Alpha", [4, 3, 2]), (b"Bravo", [2, 5, 1]), (b"Charlie", [5, 5, 5]), (b"Delta", [1, 3, 2])]),
    "support.ss": image([(b"Quality", 7), (b"Price", -2), (b"Support", 4)],
                        [(b"Delta", [3, 1, 2]), (b"Bravo", [1, 2, 1]), (b"Charlie", [4, 5, 5]), (b"Alpha", [3, 4, 4])]),
    "ops.ss": image([(b"Price", 1), (b"Quality", 5), (b"Support", 5)],
                    [(b"Alpha", [4, 3, 3]), (b"Bravo", [2, 4, 1]), (b"Charlie", [5, 4, 4]), (b"Delta", [1, 3, 3])]),
    "good.csv": b'Object,Price (-3),Quality (+5)\r\nAlpha,High,Medium\r\nBravo,2,Very high\r\n',
    "bad.csv": b'Object,Price (-3),Quality (+12)\r\nAlpha,High,Medium\r\nBravo,Huge,3\r\nAlpha,1,2\r\n',
}


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)
    write_data_file(os.path.join(out, "bench.ss"))


if __name__ == "__main__":
    main()
