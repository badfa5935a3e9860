"""Result files for scripts/bench-batch: COUNT copies of the sample records,
each with a tag of its own.

The records are unscrambled with KEY, their tag line (the third) replaced by
one of the same length, so that the scrambling stays aligned with the
original record, and scrambled again. The samples are copied in turn; each
copy is named r00000, r00001, ... with the extension of its sample.

usage: batch_records.py SAMPLES_DIR RECORDS_DIR COUNT KEY
"""
import os
import sys


def main():
    src, dst, count, key = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4].encode()

    def xor(data):
        return bytes(c ^ key[i % len(key)] for i, c in enumerate(data))

    names = sorted(os.listdir(src))
    for i in range(count):
        name = names[i % len(names)]
        with open(os.path.join(src, name), "rb") as f:
            lines = xor(f.read()).split(b"\r\n")
        lines[2] = b"OC-%04d-%04d" % (3000 + i // 10000, i % 10000)
        with open(os.path.join(dst, "r%05d%s" % (i, name[-4:])), "wb") as f:
            f.write(xor(b"\r\n".join(lines)))


if __name__ == "__main__":
    main()
