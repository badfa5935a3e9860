/* The 8-bit BMP file of a peer of the whole-process benchmark, read whole:
 * its size, its palette as red, green, blue triples and its stored rows
 * (bottom-up, as the pictures of the benchmark are, each padded to 4 bytes).
 * Returns 0, or the peer's exit status: 1 for a file that cannot be read,
 * 3 for a picture that is not 8-bit. */
#ifndef TELSO_BENCH_PEERS_BMP8_H
#define TELSO_BENCH_PEERS_BMP8_H
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

struct bmp8 {
  int width, height;
  size_t stride;
  uint8_t palette[768];
  const unsigned char* rows; /* the bottom row first */
  unsigned char* bytes;
};

static uint32_t bmp8_le32(const unsigned char* p) {
  return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24;
}

static int bmp8_read(const char* path, struct bmp8* out) {
  FILE* f = fopen(path, "rb");
  if (!f) return 1;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  unsigned char* b = malloc(n);
  if (fread(b, 1, n, f) != (size_t)n) return 1;
  fclose(f);
  uint32_t off = bmp8_le32(b + 10), hs = bmp8_le32(b + 14);
  if ((b[28] | b[29] << 8) != 8) return 3;
  out->width = (int)bmp8_le32(b + 18);
  out->height = (int)bmp8_le32(b + 22);
  out->stride = ((size_t)out->width + 3) & ~(size_t)3;
  int colours = bmp8_le32(b + 46) ? (int)bmp8_le32(b + 46) : 256;
  for (int i = 0; i < 768; ++i) out->palette[i] = 0;
  for (int i = 0; i < colours; ++i) {
    const unsigned char* q = b + 14 + hs + 4 * i;
    out->palette[3 * i] = q[2];
    out->palette[3 * i + 1] = q[1];
    out->palette[3 * i + 2] = q[0];
  }
  out->rows = b + off;
  out->bytes = b;
  return 0;
}
#endif
