#!/usr/bin/env python3
"""Helpers of bench/run: makes the larger synthetic archives, writes the batch
lists that export every entry, the wadput batches, and the plans of the floor
program (bench/floor.cpp) for each step. It reads archives with its own small
reader, not with the programs' code."""

import os
import shutil
import struct
import sys

MAP_ENTRIES = {b"THINGS", b"LINEDEFS", b"SIDEDEFS", b"VERTEXES", b"SEGS",
               b"SSECTORS", b"NODES", b"SECTORS", b"REJECT", b"BLOCKMAP"}
BATCH_LIST_NAMES = 1000   # wadout reads at most this many names from a list
BATCH_LINES = 2500        # wadput reads at most this many batch lines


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


def make_large(source, target, copies):
    """COPIES copies of every entry, each copy's data stored anew. The first
    copy keeps the names; the others get new unique names that keep the first
    two characters (so DS sounds and D_ music keep their kind). Section
    markers and map entry names stay, so sections and maps stay what they
    were."""
    copies = int(copies)
    ident, entries = read_directory(source)
    taken = {name for _, _, name in entries}
    counter = 0
    directory = []
    with open(source, "rb") as src, open(target, "wb") as out:
        out.write(b"\0" * 12)
        for copy in range(copies):
            for position, size, name in entries:
                if copy > 0 and not is_marker(name, size) and name not in MAP_ENTRIES:
                    while True:
                        new_name = name[:2] + to_base36(counter, 6)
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


def exported_names(entries):
    """The names the export lists select, in directory order: each map by its
    marker, every other entry with data by its name; each name once."""
    markers = map_markers(entries)
    names = []
    seen = set()
    for index, (_, size, name) in enumerate(entries):
        wanted = index in markers or (size > 0 and name not in MAP_ENTRIES)
        if wanted and name not in seen and selectable(name):
            seen.add(name)
            names.append(name)
    return names


def export_lists(wad, directory):
    """Batch lists that together select every entry. Prints the list file
    names."""
    _, entries = read_directory(wad)
    names = exported_names(entries)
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


def maps_batch(converted, target):
    """The wadput -n batch of every map raw entry file rawgen wrote (a MAP
    file beside a DRI file of the same base name), in name order."""
    found = set(os.listdir(converted))
    maps = sorted(f.partition(".")[0] for f in found
                  if f.partition(".")[2].upper() == "MAP" and f.partition(".")[0] + ".DRI" in found)
    with open(target, "wb") as f:
        f.write(b"".join(m.encode("latin-1") + b",*\r\n" for m in maps))
    print(len(maps))


# --- plans of the floor program ----------------------------------------------

def files_of(tree):
    """(name, size) of every file in a directory, in name order."""
    return [(name, os.path.getsize(os.path.join(tree, name))) for name in sorted(os.listdir(tree))]


def plan_writes(tree, into, skip=()):
    """Writes of every file of a tree with its size, into another directory."""
    return ["w %d %s" % (size, os.path.join(into, name)) for name, size in files_of(tree) if name not in skip]


def write_plan(path, lines):
    with open(path, "w", encoding="latin-1") as f:
        f.write("".join(line + "\n" for line in lines))


def export_plan(wad, lists, palette, tree, into, plans):
    """One plan per batch list, as the step runs wadout once per list: the
    archive's header and directory, the list, the palette file, and the data
    of every entry the list names (a map with all its sections; a name held
    by several entries, the first); then every file of the real export's
    tree that an entry of the list wrote, with its size. The plans go to the
    directory PLANS, named as the lists."""
    ident, entries = read_directory(wad)
    with open(wad, "rb") as f:
        _, count, where = struct.unpack("<4sii", f.read(12))
    first = {}
    for index, (_, _, name) in enumerate(entries):
        first.setdefault(name, index)
    markers = map_markers(entries)
    list_names = sorted(os.listdir(lists))
    reads = []
    owner = {}  # an output's base name -> the list that writes it
    for number, list_name in enumerate(list_names):
        list_path = os.path.join(lists, list_name)
        lines = ["o " + wad, "p 0 12", "p %d %d" % (where, 16 * count), "r " + list_path, "r " + palette]
        with open(list_path, "rb") as f:
            names = [n for n in f.read().split(b"\r\n") if n]
        for name in names:
            owner.setdefault(sanitised(name).decode("latin-1"), number)
            index = first[name]
            extents = [index]
            if index in markers:
                extents = range(index + 1, len(entries))
            for i in extents:
                if i != index and entries[i][2] not in MAP_ENTRIES:
                    break
                position, size, _ = entries[i]
                if size > 0:
                    lines.append("p %d %d" % (position, size))
        reads.append(lines)
    writes = [[] for _ in list_names]
    for line in plan_writes(tree, into, skip=(os.path.basename(palette),)):
        path = line.split(" ", 2)[2]
        base = os.path.basename(path).rpartition(".")[0]
        if base not in owner:
            sys.exit("export-plan: no batch list names the entry of %s" % path)
        writes[owner[base]].append(line)
    os.makedirs(plans, exist_ok=True)
    for number, list_name in enumerate(list_names):
        write_plan(os.path.join(plans, list_name.rpartition(".")[0] + ".plan"), reads[number] + writes[number])


def rawgen_plan(converted, written, into, plan):
    """rawgen's floor: the directory listed once, the palette file read once,
    for every raw entry file rawgen wrote the file it came from (and a
    picture's header file) read whole, and the raw entry file written."""
    found = {}
    for name in os.listdir(converted):
        found.setdefault(name.partition(".")[0], []).append(name)
    lines = ["d " + converted]
    if "wadout.pal" in os.listdir(converted):
        lines.append("r " + os.path.join(converted, "wadout.pal"))
    for name, size in files_of(written):
        base = name.partition(".")[0]
        for source in sorted(found.get(base, [])):
            if source.partition(".")[2].upper() in ("PCX", "PNG", "WAV", "MUS", "MAP", "DGH"):
                lines.append("r " + os.path.join(converted, source))
        lines.append("w %d %s" % (size, os.path.join(into, name)))
    write_plan(plan, lines)


def wadput_plan(batch, raw_dir, inputs, output, into, plan):
    """wadput's floor: the batch, the source archive (when given, read
    whole), every raw entry file the batch names (read whole) and the new
    WAD written with the size the real run gave it."""
    lines = ["r " + batch]
    if inputs != "-":
        lines.append("r " + inputs)
    with open(batch, "rb") as f:
        for line in f.read().split(b"\r\n"):
            base = line.partition(b",")[0]
            path = os.path.join(raw_dir, base.decode("latin-1") + ".DRI")
            if base and os.path.exists(path):
                lines.append("r " + path)
    lines.append("w %d %s" % (os.path.getsize(output), into))
    write_plan(plan, lines)


def manifest_files(manifest):
    """(name, path) of every manifest line with a file, paths as written."""
    lines = []
    kind_seen = False
    with open(manifest, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.strip(b" \t\r")
            if not line or line.startswith(b"#"):
                continue
            if not kind_seen:
                kind_seen = True
                continue
            name, _, path = line.partition(b" ")
            path = path.strip(b" \t")
            if path:
                lines.append((name, path.decode("latin-1")))
    return lines


def tree_out_plan(wad, tree, into, plan):
    """wadout -w's floor into a tree that is not there: the archive's header
    and directory and the data of every entry read (as positioned reads), the
    tree's folder made under a temporary name, its folders made and every
    file of the real run's tree written in place inside it with its size (the
    manifest last), and the folder moved onto its name."""
    _, entries = read_directory(wad)
    with open(wad, "rb") as f:
        _, count, where = struct.unpack("<4sii", f.read(12))
    lines = ["o " + wad, "p 0 12", "p %d %d" % (where, 16 * count)]
    lines += ["p %d %d" % (position, size) for position, size, _ in entries if size > 0]
    lines.append("t " + into)
    folders = sorted(name for name in os.listdir(tree) if os.path.isdir(os.path.join(tree, name)))
    for folder in folders:
        lines.append("s " + folder)
        lines += ["n %d %s" % (size, os.path.join(folder, name)) for name, size in files_of(os.path.join(tree, folder))]
    lines.append("n %d MANIFEST.TXT" % os.path.getsize(os.path.join(tree, "MANIFEST.TXT")))
    lines.append("T " + into)
    write_plan(plan, lines)


def tree_in_plan(manifest, output, into, plan):
    """wadput -b's floor: the manifest read, every file it names read whole
    (with a picture's header file), and the new WAD written with the size
    the real run gave it."""
    tree = os.path.dirname(manifest)
    lines = ["r " + manifest]
    for _, path in manifest_files(manifest):
        full = os.path.join(tree, path)
        lines.append("r " + full)
        base, _, extension = full.rpartition(".")
        if extension.upper() in ("PCX", "PNG") and os.path.exists(base + ".dgh"):
            lines.append("r " + base + ".dgh")
    lines.append("w %d %s" % (os.path.getsize(output), into))
    write_plan(plan, lines)


def collect_written(exported, converted, written):
    """Copies the raw entry files rawgen wrote in CONVERTED (a copy of
    EXPORTED) for the files they came from into WRITTEN."""
    os.makedirs(written, exist_ok=True)
    for found in sorted(os.listdir(exported)):
        base = found.partition(".")[0]
        _, dot, extension = found.rpartition(".")
        if dot and extension.upper() in ("PCX", "PNG", "WAV", "MUS", "MAP"):
            raw = os.path.join(converted, base + ".DRI")
            if os.path.isfile(raw):
                shutil.copyfile(raw, os.path.join(written, base + ".DRI"))


def main(args):
    commands = {"large": make_large, "export-lists": export_lists, "replace-batch": replace_batch,
                "maps-batch": maps_batch, "export-plan": export_plan, "rawgen-plan": rawgen_plan,
                "wadput-plan": wadput_plan, "collect-written": collect_written,
                "tree-out-plan": tree_out_plan, "tree-in-plan": tree_in_plan}
    if not args or args[0] not in commands:
        sys.exit("usage: wadbench.py large SRC DST COPIES | export-lists WAD DIR | replace-batch WAD DIR OUT\n"
                 "     | maps-batch DIR OUT | export-plan WAD LISTS PALETTE TREE INTO PLANDIR\n"
                 "     | collect-written EXPORTED CONVERTED WRITTEN | rawgen-plan CONVERTED WRITTEN INTO PLAN | wadput-plan BATCH RAWDIR WAD|- NEWWAD INTO PLAN\n"
                 "     | tree-out-plan WAD TREE INTO PLAN | tree-in-plan MANIFEST NEWWAD INTO PLAN")
    commands[args[0]](*args[1:])


if __name__ == "__main__":
    main(sys.argv[1:])
