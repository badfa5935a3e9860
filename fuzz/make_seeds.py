#!/usr/bin/env python3
"""Writes the fuzzers' seed corpora into fuzz/corpus/ (committed; run again
only to change them). Result-file seeds are the sample records and records
of extreme numbers; BMP seeds are small pictures of every bit depth the
reader takes; reduction seeds are small bitmaps of every pixel format."""

import os
import struct
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
KEY = b"qjvxkzmwp"


def scramble(data):
    return bytes(c ^ KEY[i % len(KEY)] for i, c in enumerate(data))


def write(folder, name, data):
    path = os.path.join(HERE, "corpus", folder)
    os.makedirs(path, exist_ok=True)
    with open(os.path.join(path, name), "wb") as f:
        f.write(data)


def analysis_seeds(samples_dir):
    # Byte 0: the decimal separator; byte 1: 0 = file bytes, 1 = plain record.
    names = sorted(os.listdir(samples_dir))
    for name in names:
        with open(os.path.join(samples_dir, name), "rb") as f:
            write("analysis", "sample-" + name, b",\x00" + f.read())
    # Extreme numbers in the first sample, as plain records.
    with open(os.path.join(samples_dir, names[0]), "rb") as f:
        plain = scramble(f.read())
    lines = plain.split(b"\r\n")
    extremes = [
        ("flat-1e300", b"1e300", b"0", [b"1e300"]),
        ("whole-range", b"0", b"0", [b"-1.7e308", b"1.7e308"]),
        ("overflowing-sd", b"1.7e308", b"1.7e308", [b"1", b"2.5"]),
        ("tiny", b"5e-324", b"1e-310", [b"0", b"5e-324"]),
    ]
    for label, mean, sd, times in extremes:
        record = list(lines)
        record[9] = mean.replace(b".", b",")
        record[10] = sd.replace(b".", b",")
        for i in range(5):
            row = record[12 + i][:35].ljust(35)
            record[12 + i] = row + times[i % len(times)].replace(b".", b",").rjust(9)
        write("analysis", label, b",\x01" + b"\r\n".join(record))


def bmp(width, height, bits, palette, rows, top_down=False, compression=0, masks=b""):
    stride = ((width * bits + 31) // 32) * 4
    pixels = b"".join(r.ljust(stride, b"\x00") for r in rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    offset = 14 + 40 + len(masks) + len(table)
    header = struct.pack("<2sIHHI", b"BM", offset + len(pixels), 0, 0, offset)
    info = struct.pack("<IiiHHIIiiII", 40, width, -height if top_down else height, 1, bits,
                       compression, len(pixels), 2835, 2835, len(palette), 0)
    return header + info + masks + table + pixels


def bmp_seeds():
    write("bmp", "1bit-5x3.bmp", bmp(5, 3, 1, [(0, 0, 0), (255, 255, 255)],
                                      [b"\xa8", b"\x50", b"\xf8"]))
    vga = [(i * 16, 255 - i * 16, (i * 37) % 256) for i in range(16)]
    write("bmp", "4bit-6x5.bmp", bmp(6, 5, 4, vga, [bytes([0x01, 0x23, 0x45]), bytes([0x67, 0x89, 0xab]),
                                                    bytes([0xcd, 0xef, 0x10]), bytes([0x32, 0x54, 0x76]),
                                                    bytes([0x98, 0xba, 0xdc])]))
    grey = [(i, i, 255 - i) for i in range(256)]
    write("bmp", "8bit-6x5.bmp", bmp(6, 5, 8, grey, [bytes((x * 40 + y * 7) % 256 for x in range(6))
                                                     for y in range(5)]))
    write("bmp", "8bit-4x2-short-table.bmp", bmp(4, 2, 8, grey[:3], [b"\x00\x01\x02\x01", b"\x02\x02\x00\x01"]))
    rgb = [bytes(v for x in range(7) for v in ((x * 30) % 256, (y * 80) % 256, (x * y * 20) % 256))
           for y in range(3)]
    write("bmp", "24bit-7x3.bmp", bmp(7, 3, 24, [], rgb))
    write("bmp", "24bit-7x3-top-down.bmp", bmp(7, 3, 24, [], rgb, top_down=True))
    write("bmp", "32bit-3x4.bmp", bmp(3, 4, 32, [], [bytes(v for x in range(3) for v in (x * 90, y * 60, 200, 0))
                                                     for y in range(4)]))
    words = [struct.pack("<5H", *[(x * 3000 + y * 700) & 0x7fff for x in range(5)]) for y in range(3)]
    write("bmp", "16bit-555-5x3.bmp", bmp(5, 3, 16, [], words))
    write("bmp", "16bit-565-5x3.bmp", bmp(5, 3, 16, [], words, compression=3,
                                          masks=struct.pack("<III", 0xF800, 0x07E0, 0x001F)))


def reduction_seeds():
    # width - 1, height - 1, format index (pf1bit pf4bit pf8bit pf15bit pf16bit
    # pf24bit pf32bit pfDevice), palette count - 1 and entries, then rows.
    write("reduction", "1bit-6x5", bytes([5, 4, 0, 1, 0, 0, 0, 250, 240, 230]) + bytes([0xa4, 0, 0, 0] * 5))
    write("reduction", "4bit-7x3", bytes([6, 2, 1, 15]) + bytes(v for i in range(16) for v in (i * 16, 0, 255 - i))
          + bytes(range(0x10, 0x10 + 12)))
    write("reduction", "8bit-6x5", bytes([5, 4, 2, 9]) + bytes(v for i in range(10) for v in (i * 25, i * 5, 7))
          + bytes((i * 3) % 10 for i in range(40)))
    for index, name in ((3, "15bit"), (4, "16bit"), (5, "24bit"), (6, "32bit"), (7, "device")):
        write("reduction", name + "-9x7", bytes([8, 6, index]) + bytes((i * 37 + (i >> 3)) % 256 for i in range(300)))
    write("reduction", "24bit-many-colours-24x24", bytes([23, 23, 5]) + bytes((i * 7919) % 251 for i in range(2000)))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_seeds.py TELSO_OC_CLI")
    samples = os.path.join(HERE, "corpus", ".samples")
    subprocess.run([sys.argv[1], "samples", "--key", KEY.decode(), samples], check=True)
    analysis_seeds(samples)
    for name in os.listdir(samples):
        os.remove(os.path.join(samples, name))
    os.rmdir(samples)
    bmp_seeds()
    reduction_seeds()


if __name__ == "__main__":
    main()
