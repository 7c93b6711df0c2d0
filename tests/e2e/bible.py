#!/usr/bin/env python3
"""Reads the catalogue RU_Zedov (244-byte records) for the end-to-end scripts.

  bible.py records FILE         one line per record: Name|Catalogue|Author|Rating|Id|State|Size
  bible.py layout FILE          checks that every record is laid out as the
                                update writes it: each text field at full width
                                (length byte = its maximum, unused bytes 0)
  bible.py listing FILE         the HP_LISTE.PRN that a listing of all records
                                must write (records without comments)
  bible.py record FILE N        record N as hex (for byte comparisons)
  bible.py write FILE           writes the records of the lines on standard
                                input, Name|Catalogue|Author|Rating|Id|State|Size
                                as `records` prints them, then |Comment if any;
                                all dated 14/07/1994
  bible.py pages REPORT ROWS    the pages in which a work area of 51 columns and
                                ROWS rows shows a text file (HP_STAT.PRN): each
                                page's rows, then a line "\f"
"""
import struct
import sys

FIELDS = [("Name", 0, 12), ("Catalogue", 13, 8), ("Author", 22, 8), ("Rating", 31, 2),
          ("Id", 34, 3), ("State", 38, 4)]
COMMENT = (51, 192)


def records(path):
    data = open(path, "rb").read()
    return [data[i:i + 244] for i in range(0, len(data) - len(data) % 244, 244)]


def text(r, off, width):
    n = min(r[off], width)
    return r[off + 1:off + 1 + n].rstrip(b"\0").decode("cp437")


def size(r):
    return struct.unpack_from("<i", r, 43)[0]


def date(r):
    d = struct.unpack_from("<I", r, 47)[0] >> 16
    day, month, year = d & 31, (d >> 5) & 15, (d >> 9) + 1980
    return "%02d/%02d/%02d" % (day, month, (year - 1900) % 100)


def cmd_records(path):
    for r in records(path):
        print("|".join([text(r, o, w) for _, o, w in FIELDS] + [str(size(r))]))


def cmd_layout(path):
    bad = []
    for n, r in enumerate(records(path), 1):
        for name, off, width in FIELDS + [("Comment",) + COMMENT]:
            if r[off] != width:
                bad.append("record %d %s: length byte %d, expected %d" % (n, name, r[off], width))
            body = r[off + 1:off + 1 + width]
            used = body.rstrip(b"\0")
            if b"\0" in used and name not in ("State",):
                bad.append("record %d %s: character 0 inside %r" % (n, name, body))
        if text(r, 34, 3) not in ("NEW", "LIB"):
            bad.append("record %d Id %r" % (n, text(r, 34, 3)))
        if r[39:43] not in (b"ASC\0", b"BIN\0"):
            bad.append("record %d State %r" % (n, r[39:43]))
        if any(r[52:244]):
            bad.append("record %d: comment not empty" % n)
        if struct.unpack_from("<I", r, 47)[0] == 0:
            bad.append("record %d: no date" % n)
    for b in bad:
        print(b)
    sys.exit(1 if bad else 0)


def cmd_listing(path):
    out = b""
    for r in records(path):
        def pad(s, w, c=" "):
            return (s + c * w)[:w]
        line = (pad(text(r, 0, 12), 16, ".") + pad(text(r, 13, 8), 16) + " " * 5 +
                pad(text(r, 22, 8), 8) + " " + " " * 10 + pad(text(r, 38, 4), 4) + " " +
                ("%05d" % size(r))[-5:] + " " + date(r) + "  ")
        out += line.encode("cp437") + b"\r\n"
    sys.stdout.buffer.write(out)


def field(value, width):
    b = value.encode("cp437")[:width]
    return bytes([width]) + b + b"\0" * (width - len(b))


def cmd_write(path):
    out = b""
    for line in sys.stdin.read().splitlines():
        name, catalogue, author, rating, ident, state, size, *comment = line.split("|", 7)
        out += (field(name, 12) + field(catalogue, 8) + field(author, 8) + field(rating, 2) + field(ident, 3) +
                field(state, 4) + struct.pack("<iI", int(size), 0x1CEE5A00) + field("".join(comment), 192))
    open(path, "wb").write(out)


def cmd_record(path, n):
    print(records(path)[int(n) - 1].hex())


def cmd_pages(path, rows):
    # The screen layer writes at the cursor, wraps at the right edge and
    # scrolls at the bottom; the display moves to the next row after a line
    # of at most 50 characters unless on the last row, and waits for a key
    # (then clears) when the cursor stands on the last row past column 1.
    width, height = 51, int(rows)
    lines = open(path, "rb").read().decode("cp437").split("\r\n")
    grid = [[" "] * width for _ in range(height)]
    x = y = 0
    out = []

    def page():
        out.extend("".join(r).rstrip() for r in grid)
        out.append("\f")

    for line in lines:
        for ch in line:
            grid[y][x] = ch
            x += 1
            if x == width:
                x, y = 0, y + 1
                if y == height:
                    grid.pop(0)
                    grid.append([" "] * width)
                    y = height - 1
        if len(line) <= 50 and y != height - 1:
            x, y = 0, y + 1
        if y == height - 1 and x != 0:
            page()
            grid = [[" "] * width for _ in range(height)]
            x = y = 0
    if any(c != " " for r in grid for c in r):
        page()
    print("\n".join(out))


{"pages": cmd_pages, "records": cmd_records, "layout": cmd_layout, "listing": cmd_listing,
 "record": cmd_record, "write": cmd_write}[sys.argv[1]](*sys.argv[2:])
