#!/usr/bin/env python3
"""Screen pictures for the end-to-end test of the Windows window (PPM files).

  screen.py markers SHOT.ppm RRGGBB   centres of the chart markers filled with
                                      that colour, one "x y" line each, left to right
  screen.py find SHOT.ppm PICTURE.ppm where PICTURE lies in SHOT pixel for pixel:
                                      prints "x y"; exit 1 when it is nowhere
  screen.py colours PAGE.ppm RRGGBB...  exit 1 unless every colour is on the page
                                      (each channel within 2: a rendered page rounds)
"""
import sys


def read_ppm(path):
    with open(path, 'rb') as f:
        data = f.read()
    fields, at = [], 0
    while len(fields) < 4:
        while data[at:at + 1].isspace():
            at += 1
        if data[at:at + 1] == b'#':
            at = data.index(b'\n', at) + 1
            continue
        end = at
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[at:end])
        at = end
    assert fields[0] == b'P6' and fields[3] == b'255', path
    width, height = int(fields[1]), int(fields[2])
    pixels = data[at + 1:at + 1 + width * height * 3]
    return width, height, [pixels[y * width * 3:(y + 1) * width * 3] for y in range(height)]


def markers(shot, colour):
    width, height, rows = read_ppm(shot)
    rgb = bytes.fromhex(colour)
    block = rgb * 3
    found = []
    for y in range(height - 2):
        row = rows[y]
        start = row.find(block)
        while start >= 0:
            if start % 3 == 0:
                x = start // 3
                if rows[y + 1][start:start + 9] == block and rows[y + 2][start:start + 9] == block:
                    found.append((x + 1, y + 1))
            start = row.find(block, start + 1)
    centres = []
    for x, y in found:
        for c in centres:
            if abs(c[0] - x) <= 8 and abs(c[1] - y) <= 8:
                c[2].append((x, y))
                break
        else:
            centres.append([x, y, [(x, y)]])
    for c in sorted(centres):
        xs = [p[0] for p in c[2]]
        ys = [p[1] for p in c[2]]
        print((min(xs) + max(xs)) // 2, (min(ys) + max(ys)) // 2)


def find(shot, picture):
    width, height, rows = read_ppm(shot)
    pw, ph, prows = read_ppm(picture)
    first = prows[0]
    for y in range(height - ph + 1):
        start = rows[y].find(first)
        while start >= 0:
            if start % 3 == 0:
                x = start // 3
                if all(rows[y + i][start:start + pw * 3] == prows[i] for i in range(ph)):
                    print(x, y)
                    return 0
            start = rows[y].find(first, start + 1)
    return 1


def colours(page, wanted):
    _, _, rows = read_ppm(page)
    data = b''.join(rows)
    pixels = {data[i:i + 3] for i in range(0, len(data), 3)}

    def present(colour):
        want = bytes.fromhex(colour)
        return any(all(abs(p[i] - want[i]) <= 2 for i in range(3)) for p in pixels)

    missing = [c for c in wanted if not present(c)]
    if missing:
        print('missing:', ' '.join(missing))
    return 1 if missing else 0


if __name__ == '__main__':
    if sys.argv[1] == 'markers':
        markers(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == 'colours':
        sys.exit(colours(sys.argv[2], sys.argv[3:]))
    elif sys.argv[1] == 'find':
        sys.exit(find(sys.argv[2], sys.argv[3]))
    else:
        sys.exit(__doc__)
