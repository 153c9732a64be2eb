#!/usr/bin/env python3
"""Reads a finished WebM file element by element and checks it against Matroska's rules:
every size is known (a size whose value bits are all ones means "unknown", and is wrong in a
file whose sizes were filled in), every master element is filled exactly by its children,
the seek head points at the elements it names, and the cues point, from the start of the
segment's data, at clusters that begin at the cue's time. Prints what is wrong and exits 1.
    webm_check.py FILE"""
import sys

MASTERS = {
    0x1A45DFA3: "EBML", 0x18538067: "Segment", 0x114D9B74: "SeekHead", 0x4DBB: "Seek",
    0x1549A966: "Info", 0x1654AE6B: "Tracks", 0xAE: "TrackEntry", 0xE0: "Video",
    0x1F43B675: "Cluster", 0x1C53BB6B: "Cues", 0xBB: "CuePoint", 0xB7: "CueTrackPositions",
    0xA0: "BlockGroup",
}


class Wrong(Exception):
    pass


def vint(data, at, keep_marker):
    """A variable-length integer at `at`: (value, length, all value bits set)."""
    if at >= len(data):
        raise Wrong(f"the file ends at {at} inside an element's header")
    first = data[at]
    length = 1
    while length <= 8 and not first & (0x80 >> (length - 1)):
        length += 1
    if length > 8 or at + length > len(data):
        raise Wrong(f"a malformed number at {at}")
    value = first if keep_marker else first & (0xFF >> length)
    for byte in data[at + 1:at + length]:
        value = value << 8 | byte
    all_ones = (first & (0xFF >> length)) == (0xFF >> length) and all(
        b == 0xFF for b in data[at + 1:at + length])
    return value, length, all_ones


def elements(data, start, end, path, found):
    at = start
    while at < end:
        ident, id_length, _ = vint(data, at, True)
        size, size_length, unknown = vint(data, at + id_length, False)
        name = MASTERS.get(ident, hex(ident))
        if unknown:
            raise Wrong(f"{'/'.join(path + [name])} at {at} has the reserved size "
                        f"{size} in {size_length} byte(s), which means unknown")
        body = at + id_length + size_length
        if body + size > end:
            raise Wrong(f"{'/'.join(path + [name])} at {at} ({size} bytes) runs past its "
                        f"parent, which ends at {end}")
        element = {"id": ident, "at": at, "body": body, "size": size, "children": []}
        found.append(element)
        if ident in MASTERS:
            elements(data, body, body + size, path + [name], element["children"])
        at = body + size
    if at != end:
        raise Wrong(f"{'/'.join(path)}: children end at {at}, not at {end}")


def uint(data, element):
    return int.from_bytes(data[element["body"]:element["body"] + element["size"]], "big")


def child(element, ident):
    return next((c for c in element["children"] if c["id"] == ident), None)


def check(data):
    top = []
    elements(data, 0, len(data), [], top)
    segment = next((e for e in top if e["id"] == 0x18538067), None)
    if segment is None:
        raise Wrong("no segment")
    base = segment["body"]
    at_position = {e["at"] - base: e for e in segment["children"]}

    seek_head = child(segment, 0x114D9B74)
    for seek in seek_head["children"] if seek_head else []:
        ident = uint(data, child(seek, 0x53AB))
        position = uint(data, child(seek, 0x53AC))
        target = at_position.get(position)
        if target is None or target["id"] != ident:
            raise Wrong(f"the seek head sends {hex(ident)} to {position}, where it is not")

    cues = child(segment, 0x1C53BB6B)
    if cues is None or not cues["children"]:
        raise Wrong("no cues: a player cannot seek")
    clusters = [e for e in segment["children"] if e["id"] == 0x1F43B675]
    for point in cues["children"]:
        time = uint(data, child(point, 0xB3))
        position = uint(data, child(child(point, 0xB7), 0xF1))
        target = at_position.get(position)
        if target is None or target["id"] != 0x1F43B675:
            raise Wrong(f"the cue at {time} ms points at {position} from the segment's data, "
                        "where no cluster begins")
        if uint(data, child(target, 0xE7)) != time:
            raise Wrong(f"the cue at {time} ms points at a cluster of "
                        f"{uint(data, child(target, 0xE7))} ms")
    return len(clusters), len(cues["children"])


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    try:
        clusters, cues = check(data)
    except (Wrong, TypeError) as wrong:
        print(f"{sys.argv[1]}: {wrong}")
        return 1
    print(f"{sys.argv[1]}: {clusters} clusters, {cues} cues, every size known and exact")
    return 0


if __name__ == "__main__":
    sys.exit(main())
