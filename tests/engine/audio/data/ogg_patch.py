#!/usr/bin/env python3
"""Patches an Ogg file in place and gives each changed page its CRC again.

    ogg_patch.py FILE rate LINK HZ       the rate in the identification
                                         header of link LINK (0 = the first)
    ogg_patch.py FILE last-granule N     the granule position of the last page

The fixtures of this folder's README are made with it.
"""
import struct
import sys


def crc(page):
    value = 0
    for byte in page:
        value ^= byte << 24
        for _ in range(8):
            value = ((value << 1) ^ 0x04C11DB7) if value & 0x80000000 else value << 1
            value &= 0xFFFFFFFF
    return value


def pages(data):
    at = 0
    while at + 27 <= len(data):
        assert data[at:at + 4] == b"OggS", "not an Ogg page at %d" % at
        segments = data[at + 26]
        body = sum(data[at + 27:at + 27 + segments])
        yield at, at + 27 + segments, at + 27 + segments + body
        at += 27 + segments + body


def seal(data, at, end):
    data[at + 22:at + 26] = b"\0\0\0\0"
    data[at + 22:at + 26] = struct.pack("<I", crc(bytes(data[at:end])))


def main():
    name, what = sys.argv[1], sys.argv[2]
    data = bytearray(open(name, "rb").read())
    found = list(pages(data))
    if what == "rate":
        link, rate = int(sys.argv[3]), int(sys.argv[4])
        firsts = [p for p in found if data[p[0] + 5] & 2]  # beginning-of-stream pages
        at, body, end = firsts[link]
        assert data[body:body + 7] == b"\x01vorbis"
        data[body + 12:body + 16] = struct.pack("<I", rate)
        seal(data, at, end)
    elif what == "last-granule":
        at, _, end = found[-1]
        data[at + 6:at + 14] = struct.pack("<q", int(sys.argv[3]))
        seal(data, at, end)
    else:
        sys.exit("unknown patch " + what)
    open(name, "wb").write(data)


if __name__ == "__main__":
    main()
