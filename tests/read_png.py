#!/usr/bin/env python3
"""Reads a PNG of palette pixels as any reader does (its chunks' CRCs,
zlib's inflate) and prints its width and height, then the colour of each
pixel asked for as "X,Y", in hex: "504 312 0e0e0e ...".

usage: read_png.py FILE X,Y...
"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        if zlib.crc32(kind + body) != crc:
            sys.exit("bad CRC in " + kind.decode())
        yield kind, body
        at += 12 + length


def main():
    data = open(sys.argv[1], "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit("no PNG signature")
    palette, idat = b"", b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour_type = struct.unpack(">IIBB", body[:10])
            if (depth, colour_type) != (8, 3):
                sys.exit("not 8-bit palette pixels")
        elif kind == b"PLTE":
            palette = body
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    if len(raw) != height * (width + 1):
        sys.exit("the data is not the image's size")
    out = [str(width), str(height)]
    for xy in sys.argv[2:]:
        x, y = map(int, xy.split(","))
        row = raw[y * (width + 1):(y + 1) * (width + 1)]
        if row[0] != 0:
            sys.exit("a filter other than none")
        index = row[1 + x]
        out.append(palette[3 * index:3 * index + 3].hex())
    print(" ".join(out))


main()
