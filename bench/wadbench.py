#!/usr/bin/env python3
"""Helpers of bench/run: makes the large synthetic archive, writes the batch
lists that export every entry, and the wadput batch of every converted file.
It reads archives with its own small reader, not with the programs' code."""

import os
import struct
import sys

MAP_ENTRIES = {b"THINGS", b"LINEDEFS", b"SIDEDEFS", b"VERTEXES", b"SEGS",
               b"SSECTORS", b"NODES", b"SECTORS", b"REJECT", b"BLOCKMAP"}
BATCH_LIST_NAMES = 1000   # wadout reads at most this many names from a list
BATCH_LINES = 2500        # wadput reads at most this many batch lines
COPIES = 10               # the large archive holds this many copies


def read_directory(path):
    """(identification, [(position, size, name bytes)]) of a WAD archive."""
    with open(path, "rb") as f:
        ident, count, where = struct.unpack("<4sii", f.read(12))
        f.seek(where)
        table = f.read(16 * count)
    entries = []
    for i in range(count):
        position, size, raw = struct.unpack_from("<ii8s", table, 16 * i)
        name = raw.split(b"\0", 1)[0]
        if not name:
            break
        entries.append((position, size, name))
    return ident, entries


def is_marker(name, size):
    return size == 0 and (name.endswith(b"_START") or name.endswith(b"_END"))


def map_markers(entries):
    """Indexes of the map markers: zero-size entries followed by THINGS."""
    return {i for i in range(len(entries) - 1)
            if entries[i][1] == 0 and entries[i + 1][2] == b"THINGS"}


def to_base36(number, width):
    digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    text = ""
    for _ in range(width):
        number, rest = divmod(number, 36)
        text = digits[rest] + text
    return text.encode()


def make_large(source, target):
    """Ten copies of every entry, each copy's data stored anew. The first copy
    keeps the names; the others get new unique names that keep the first two
    characters (so DS sounds and D_ music keep their kind). Section markers
    and map entry names stay, so sections and maps stay what they were."""
    ident, entries = read_directory(source)
    taken = {name for _, _, name in entries}
    counter = 0
    directory = []
    with open(source, "rb") as src, open(target, "wb") as out:
        out.write(b"\0" * 12)
        for copy in range(COPIES):
            for position, size, name in entries:
                if copy > 0 and not is_marker(name, size) and name not in MAP_ENTRIES:
                    while True:
                        new_name = name[:2] + str(copy).encode() + to_base36(counter, 5)
                        counter += 1
                        if new_name not in taken:
                            break
                    taken.add(new_name)
                    name = new_name
                where = out.tell()
                if size > 0:
                    src.seek(position)
                    out.write(src.read(size))
                directory.append(struct.pack("<ii8s", where, max(size, 0), name))
        directory_position = out.tell()
        out.write(b"".join(directory))
        out.seek(0)
        out.write(struct.pack("<4sii", ident, len(directory), directory_position))


def selectable(name):
    """A name a batch list can select as it stands: upper case, no character
    that the list reader would trim off its end."""
    return name == name.upper() and name[-1] > 32 and name[-1] < 128


def export_lists(wad, directory):
    """Batch lists that together select every entry: each map by its marker,
    every other entry with data by its name. Prints the list file names."""
    _, entries = read_directory(wad)
    markers = map_markers(entries)
    names = []
    seen = set()
    for index, (_, size, name) in enumerate(entries):
        wanted = index in markers or (size > 0 and name not in MAP_ENTRIES)
        if wanted and name not in seen and selectable(name):
            seen.add(name)
            names.append(name)
    for start in range(0, len(names), BATCH_LIST_NAMES):
        path = os.path.join(directory, "list%02d.txt" % (start // BATCH_LIST_NAMES + 1))
        with open(path, "wb") as f:
            f.write(b"".join(n + b"\r\n" for n in names[start:start + BATCH_LIST_NAMES]))
        print(os.path.basename(path))


def sanitised(name):
    return bytes(ord("!") if c in b"[]*\\:;/" else c for c in name)


def replace_batch(wad, converted, target):
    """The wadput -r batch of every picture, flat, sound and music entry that
    rawgen converted (at most 2500 lines, in directory order). A file that
    several entries share through sanitised names holds the last one's data."""
    _, entries = read_directory(wad)
    markers = map_markers(entries)
    files = {}
    for found in os.listdir(converted):
        base, dot, extension = found.partition(".")
        if dot and extension.upper() in ("PCX", "WAV", "MUS"):
            files[base.encode("latin-1")] = True
    owner = {}
    for index, (_, size, name) in enumerate(entries):
        if index in markers or size <= 0 or name in MAP_ENTRIES or b"," in name or not selectable(name):
            continue
        base = sanitised(name)
        if base in files:
            owner[base] = name
    lines = [(base, name) for base, name in owner.items()]
    order = {name: i for i, (_, _, name) in enumerate(entries)}
    lines.sort(key=lambda line: order[line[1]])
    lines = lines[:BATCH_LINES]
    with open(target, "wb") as f:
        f.write(b"".join(base + b"," + name + b"\r\n" for base, name in lines))
    print(len(lines))


def main(args):
    commands = {"large": make_large, "export-lists": export_lists, "replace-batch": replace_batch}
    if not args or args[0] not in commands:
        sys.exit("usage: wadbench.py large SRC DST | export-lists WAD DIR | replace-batch WAD DIR OUT")
    commands[args[0]](*args[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
