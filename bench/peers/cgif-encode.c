/* The cgif peer of the whole-process benchmark: reads an 8-bit BMP file
 * (bottom-up rows, as the pictures of the benchmark are) and writes its
 * indices and palette as a GIF through cgif's own API, nothing else.
 * usage: cgif-encode IN.bmp OUT.gif */
#include <cgif.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <stdint.h>
static uint32_t le32(const unsigned char *p) { return p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24; }
int main(int argc, char **argv) {
  if (argc != 3) return 2;
  FILE *f = fopen(argv[1], "rb");
  if (!f) return 1;
  fseek(f, 0, SEEK_END); long n = ftell(f); fseek(f, 0, SEEK_SET);
  unsigned char *b = malloc(n);
  if (fread(b, 1, n, f) != (size_t)n) return 1;
  fclose(f);
  uint32_t off = le32(b + 10), hs = le32(b + 14);
  int w = (int)le32(b + 18), h = (int)le32(b + 22), bits = b[28] | b[29] << 8;
  if (bits != 8) return 3;
  int colours = le32(b + 46) ? (int)le32(b + 46) : 256;
  uint8_t pal[768] = {0};
  for (int i = 0; i < colours; ++i) { const unsigned char *q = b + 14 + hs + 4 * i; pal[3*i] = q[2]; pal[3*i+1] = q[1]; pal[3*i+2] = q[0]; }
  size_t stride = ((size_t)w + 3) & ~(size_t)3;
  uint8_t *idx = malloc((size_t)w * h);
  for (int y = 0; y < h; ++y) memcpy(idx + (size_t)w * y, b + off + stride * (size_t)(h - 1 - y), w);
  CGIF_Config gc; memset(&gc, 0, sizeof gc);
  gc.pGlobalPalette = pal; gc.numGlobalPaletteEntries = 256; gc.path = argv[2]; gc.width = w; gc.height = h;
  CGIF *g = cgif_newgif(&gc);
  if (!g) return 1;
  CGIF_FrameConfig fc; memset(&fc, 0, sizeof fc);
  fc.pImageData = idx;
  cgif_addframe(g, &fc);
  return cgif_close(g) == CGIF_OK ? 0 : 1;
}
