"""The pictures of the whole-process benchmark, as BMP files in a folder.

screen8     8-bit 3840 x 2160, screen-like: flat panels, frames and text runs
random8     8-bit 2048 x 2048, random indices
chart8      8-bit 1023 x 369, the program's own chart (made from chart.gif)
one8        8-bit 1 x 1
photo24     24-bit 1920 x 1080, photo-like: smooth gradients, blur and noise
flat4096    8-bit 4096 x 4096, one index
random4096  8-bit 4096 x 4096, random indices
screen24    24-bit 3840 x 2160, screen8 in true colour
screen1920  8-bit 1920 x 1080, screen-like as screen8, its panels and words
            scaled to the area
screen1280  8-bit 1280 x 720, the same

usage: pictures.py FOLDER [CHART.gif]
"""
import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

out = sys.argv[1]
rng = random.Random(1)


def palette_picture(width, height):
    picture = Image.new("P", (width, height), 0)
    picture.putpalette([rng.randrange(256) for _ in range(768)])
    return picture


def screen_picture(width, height):
    """Flat panels with frames, and words, each in a colour of its own; 400
    panels and 30000 words on 3840 x 2160, as many for the area elsewhere."""
    screen = palette_picture(width, height)
    draw = ImageDraw.Draw(screen)
    draw.rectangle([0, 0, width - 1, height - 1], fill=7)
    share = width * height / (3840 * 2160)
    for _ in range(round(400 * share)):
        x, y = rng.randrange(width - 240), rng.randrange(height - 160)
        draw.rectangle([x, y, x + rng.randrange(40, 600), y + rng.randrange(20, 300)],
                       fill=rng.randrange(16), outline=rng.randrange(16))
    for i in range(round(30000 * share)):
        draw.text((rng.randrange(width - 40), rng.randrange(height - 10)), "abc%d" % i, fill=rng.randrange(256))
    return screen


screen = screen_picture(3840, 2160)
screen.save(os.path.join(out, "screen8.bmp"))
screen.convert("RGB").save(os.path.join(out, "screen24.bmp"))

noise = palette_picture(2048, 2048)
noise.frombytes(rng.randbytes(2048 * 2048))
noise.save(os.path.join(out, "random8.bmp"))

large = palette_picture(4096, 4096)
large.save(os.path.join(out, "flat4096.bmp"))
large.frombytes(rng.randbytes(4096 * 4096))
large.save(os.path.join(out, "random4096.bmp"))

palette_picture(1, 1).save(os.path.join(out, "one8.bmp"))

size = (1920, 1080)
red = Image.linear_gradient("L").resize(size)
green = Image.radial_gradient("L").resize(size)
blue = Image.effect_noise(size, 60).filter(ImageFilter.GaussianBlur(3))
grain = Image.merge("RGB", [Image.effect_noise(size, 20)] * 3)
Image.blend(Image.merge("RGB", (red, green, blue)), grain, 0.25).save(os.path.join(out, "photo24.bmp"))

# After the others, so that the random numbers of those stay as they were.
screen_picture(1920, 1080).save(os.path.join(out, "screen1920.bmp"))
screen_picture(1280, 720).save(os.path.join(out, "screen1280.bmp"))

if len(sys.argv) > 2:
    Image.open(sys.argv[2]).convert("P").save(os.path.join(out, "chart8.bmp"))
