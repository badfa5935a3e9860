/* The cgif peer of the whole-process benchmark: reads an 8-bit BMP file
 * and writes its indices and palette as a GIF through cgif's own API,
 * nothing else.
 * usage: cgif-encode IN.bmp OUT.gif */
#include <cgif.h>
#include <string.h>
#include "bmp8.h"
int main(int argc, char **argv) {
  if (argc != 3) return 2;
  struct bmp8 in;
  int status = bmp8_read(argv[1], &in);
  if (status) return status;
  uint8_t *idx = malloc((size_t)in.width * in.height);
  for (int y = 0; y < in.height; ++y) memcpy(idx + (size_t)in.width * y, in.rows + in.stride * (size_t)(in.height - 1 - y), in.width);
  CGIF_Config gc; memset(&gc, 0, sizeof gc);
  gc.pGlobalPalette = in.palette; gc.numGlobalPaletteEntries = 256; gc.path = argv[2]; gc.width = in.width; gc.height = in.height;
  CGIF *g = cgif_newgif(&gc);
  if (!g) return 1;
  CGIF_FrameConfig fc; memset(&fc, 0, sizeof fc);
  fc.pImageData = idx;
  cgif_addframe(g, &fc);
  return cgif_close(g) == CGIF_OK ? 0 : 1;
}
