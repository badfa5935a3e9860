/* The giflib peer of the whole-process benchmark: reads an 8-bit BMP file
 * and writes its indices and palette as a GIF through giflib's own API,
 * nothing else.
 * usage: giflib-encode IN.bmp OUT.gif */
#include <gif_lib.h>
#include "bmp8.h"
int main(int argc, char **argv) {
  if (argc != 3) return 2;
  struct bmp8 in;
  int status = bmp8_read(argv[1], &in);
  if (status) return status;
  GifColorType pal[256];
  for (int i = 0; i < 256; ++i) { pal[i].Red = in.palette[3 * i]; pal[i].Green = in.palette[3 * i + 1]; pal[i].Blue = in.palette[3 * i + 2]; }
  ColorMapObject *map = GifMakeMapObject(256, pal);
  int err = 0;
  GifFileType *g = EGifOpenFileName(argv[2], false, &err);
  if (!g) return 1;
  EGifPutScreenDesc(g, in.width, in.height, 8, 0, map);
  EGifPutImageDesc(g, 0, 0, in.width, in.height, false, NULL);
  for (int y = 0; y < in.height; ++y) EGifPutLine(g, (GifPixelType *)(in.rows + in.stride * (size_t)(in.height - 1 - y)), in.width);
  EGifCloseFile(g, &err);
  GifFreeMapObject(map);
  free(in.bytes);
  return 0;
}
