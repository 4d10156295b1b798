"""Writes a data file image built here, byte by byte, for the end-to-end
tests to compare against or to load:

    python3 make_image.py KIND OUT

KIND is one of:
  ranked    three criteria and four objects, stored as a session that entered
            them through the screens and ranked them would leave them
  controls  names full of escape sequences and control bytes, otherwise a
            valid, already ranked data set
  empty     a file saved before anything was entered
"""
import struct
import sys

MAGIC = b"S&S1a"
CRITERION_SLOTS = 11
OBJECT_SLOTS = 21
CRITERION_NAME = 40
OBJECT_NAME = 50
RATINGS = 10


def name_field(name, width):
    # Names typed into a field come back blank-padded to its width.
    if len(name) > width:
        raise ValueError("name too long: %r" % name)
    return name.ljust(width, b" ") + b"\0"


def criterion(name, weight):
    return name_field(name, CRITERION_NAME) + struct.pack("<b", weight)


def obj(name, ratings, score):
    ratings = list(ratings) + [0] * (RATINGS - len(ratings))
    return (name_field(name, OBJECT_NAME) + struct.pack("<10b", *ratings)
            + b"\0" + struct.pack("<h", score))


def image(criteria, objects):
    records = [criterion(*c) for c in criteria]
    records += [bytes(42)] * (CRITERION_SLOTS - len(criteria))
    records += [obj(*o) for o in objects]
    records += [bytes(64)] * (OBJECT_SLOTS - len(objects))
    data = MAGIC + b"".join(records)
    assert len(data) == 1811, len(data)
    return data


def ranked():
    # Price -3, Quality +5, Support +2. The scores are the weighted sums
    # worked out by hand; Bravo and Delta tie at 16 and keep their entry
    # order.
    return image(
        [(b"Price", -3), (b"Quality", 5), (b"Support", 2)],
        [(b"Charlie", [5, 5, 5], 20),
         (b"Bravo", [2, 4, 1], 16),
         (b"Delta", [1, 3, 2], 16),
         (b"Alpha", [4, 3, 2], 7)])


# Each name holds raw terminal controls between plain letters, so that the
# test can look for the exact sequences in what the program sends.
CONTROL_CRITERIA = [
    (b"Cost\x1b[2Jx", -4),
    (b"Title\x1b]0;pwned\x07y", 6),
    (b"Move\x08\x0d\x0az", 2),
    (b"Csi\x9b1mq\x7f", 1),
]
CONTROL_OBJECTS = [
    # -4*1 + 6*5 + 2*4 + 1*2 = 36
    (b"Box\x1b[2J\x1b]2;gone\x07\x9b31m\x7f\x08\x0d\x0aEnd", [1, 5, 4, 2], 36),
    # -4*3 + 6*3 + 2*3 + 1*3 = 15
    (b"Bell\x07\x07Tab\x09Q", [3, 3, 3, 3], 15),
]


def controls():
    return image(CONTROL_CRITERIA, CONTROL_OBJECTS)


def empty():
    return image([], [])


KINDS = {"ranked": ranked, "controls": controls, "empty": empty}

if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in KINDS:
        sys.exit("usage: make_image.py {%s} OUT" % ",".join(KINDS))
    with open(sys.argv[2], "wb") as out:
        out.write(KINDS[sys.argv[1]]())
