"""Data file images built byte by byte, and the HTML report read back as
tables and chart elements, for the report tests."""
import html.parser
import struct

MAGIC = b"S&S1a"


def name_field(name, width):
    # Names typed into a field come back blank-padded to its width.
    assert len(name) <= width, name
    return name.ljust(width, b" ") + b"\0"


def image(criteria, objects):
    """criteria: [(name bytes, weight)]; objects: [(name bytes, [ratings])].
    Scores are left at the mark of a new object; the tool scores them."""
    records = [name_field(n, 40) + struct.pack("<b", w) for n, w in criteria]
    records += [bytes(42)] * (11 - len(criteria))
    for name, ratings in objects:
        ratings = list(ratings) + [0] * (10 - len(ratings))
        records.append(name_field(name, 50) + struct.pack("<10b", *ratings) + b"\0" + struct.pack("<h", 2000))
    records += [bytes(64)] * (21 - len(objects))
    data = MAGIC + b"".join(records)
    assert len(data) == 1811
    return data


WORKED_EXAMPLE = image([(b"Price", -3), (b"Quality", 5), (b"Support", 2)],
                       [(b"Alpha", [4, 3, 2]), (b"Bravo", [2, 4, 1]), (b"Charlie", [5, 5, 5]),
                        (b"Delta", [1, 3, 2])])


class Page(html.parser.HTMLParser):
    """Every element with its attributes, the text of every table cell by
    table id, the rect elements of each chart and each chart's own title
    and description."""

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.elements = []  # (tag, attrs dict)
        self.tables = {}    # id -> [[cell text]]
        self.rects = {}     # svg id -> [attrs dict]
        self.titles = {}    # svg id -> text
        self.descs = {}
        self._table = self._cell = self._svg = self._own = None
        self._in_rect = False
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        self.elements.append((tag, a))
        if tag == "table":
            self._table = a.get("id")
            self.tables[self._table] = []
        elif tag == "tr" and self._table is not None:
            self.tables[self._table].append([])
        elif tag in ("td", "th") and self._table is not None:
            self._cell = []
        elif tag == "br" and self._cell is not None:
            self._cell.append("\n")
        elif tag == "svg":
            self._svg = a.get("id")
            self.rects[self._svg] = []
        elif tag == "rect" and self._svg is not None:
            self.rects[self._svg].append(a)
            self._in_rect = True
        elif tag in ("title", "desc") and self._svg is not None and not self._in_rect:
            self._own = self.titles if tag == "title" else self.descs
            self._own[self._svg] = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            self.tables[self._table][-1].append("".join(self._cell).strip())
            self._cell = None
        elif tag == "table":
            self._table = None
        elif tag == "svg":
            self._svg = None
        elif tag == "rect":
            self._in_rect = False
        elif tag in ("title", "desc"):
            self._own = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell.append(data)
        if self._own is not None:
            self._own[self._svg] += data
