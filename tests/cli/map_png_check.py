#!/usr/bin/env python3
"""tallyra-cli --map read back by a decoder of its own (zlib and the PNG chunk
layout): the picture's size, and the shares of three folders of 50, 30 and
20 % measured from its pixels, each folder's file in its type's colour.

Usage: map_png_check.py TALLYRA_CLI     exit 0 when the picture is right
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib


def read_png(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "no PNG signature"
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc, = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        assert zlib.crc32(kind + body) == crc, f"bad CRC in {kind}"
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
        if kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    assert (depth, colour_type, interlace) == (8, 2, 0), f"not 8-bit RGB without interlace: {header}"
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous, pos = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[pos], bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        for i in range(stride):
            a = line[i - 3] if i >= 3 else 0
            b = previous[i]
            c = previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
            else:
                assert kind == 0, f"filter {kind}"
        rows.append(bytes(line))
        previous = line
    return width, height, rows


def main():
    cli = sys.argv[1]
    # The type colours of .jpg, .mp3 and .pdf (model/TypeColours.cpp).
    kinds = {"a": (0xE6, 0x9F, 0x00), "b": (0xCC, 0x79, 0xA7), "c": (0x56, 0xB4, 0xE9)}
    with tempfile.TemporaryDirectory() as top:
        for folder, name, size in (("a", "photo.jpg", 500_000), ("b", "song.mp3", 300_000), ("c", "paper.pdf", 200_000)):
            os.mkdir(os.path.join(top, folder))
            with open(os.path.join(top, folder, name), "wb") as f:
                f.truncate(size)
        picture = os.path.join(top, "map.png")
        env = dict(os.environ, TALLYRA_MAP_FONT=os.path.join(top, "no-font.ttf"))  # no names over the colours
        run = subprocess.run([cli, "--map=" + picture, "--map-size=400x250", top], env=env, capture_output=True)
        assert run.returncode == 0, run.stderr
        width, height, rows = read_png(picture)
        assert (width, height) == (400, 250), (width, height)

    def nearest(pixel):
        top_channel = max(pixel)
        if top_channel < 16:
            return None
        shade = [v / top_channel for v in pixel]
        best = min(kinds, key=lambda k: sum((s - v / max(kinds[k])) ** 2 for s, v in zip(shade, kinds[k])))
        return best

    counts = {k: 0 for k in kinds}
    for row in rows:
        for x in range(width):
            kind = nearest(row[3 * x:3 * x + 3])
            if kind:
                counts[kind] += 1
    total = width * height
    for kind, expected in (("a", 0.5), ("b", 0.3), ("c", 0.2)):
        share = counts[kind] / total
        assert abs(share - expected) <= 0.02 * expected, f"{kind}: {share:.4f} of the picture, not {expected}"
    print("map_png_check: 400x250,", ", ".join(f"{k} {counts[k] / total:.4f}" for k in kinds))


if __name__ == "__main__":
    main()
