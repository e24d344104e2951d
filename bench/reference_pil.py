#!/usr/bin/python3
"""The same operations in python3-pil on the same photo, for comparison with our benchmarks.

usage: /usr/bin/python3 reference_pil.py PHOTO tone|enhance
"""
import sys
import time

import PIL
from PIL import Image, ImageEnhance, ImageFilter, ImageOps


def warmth(image, t):
    r, g, b = image.split()
    shift = 20 * abs(t)
    up = lambda v: min(255, int(round(v + shift)))
    down = lambda v: max(0, int(round(v - shift)))
    if t > 0:
        r, b = r.point(up), b.point(down)
    elif t < 0:
        r, b = r.point(down), b.point(up)
    return Image.merge("RGB", (r, g, b))


def tone_step(original):
    image = original.convert("RGB")
    image = ImageEnhance.Brightness(image).enhance(1.2)
    image = ImageEnhance.Contrast(image).enhance(1.2)
    image = ImageEnhance.Color(image).enhance(1.3)
    image = ImageEnhance.Sharpness(image).enhance(1.4)
    image = warmth(image, 0.3).convert("RGBA")
    preview = image.copy()
    preview.thumbnail((600, 400), Image.LANCZOS)
    return preview


def balance(channel):
    histogram = channel.histogram()
    total = sum(histogram)
    mean = sum(i * c for i, c in enumerate(histogram)) / total if total else 0
    if mean == 0:
        return channel
    factor = 128 / mean
    return channel.point(lambda i: min(255, int(i * factor)))


def auto_enhance(image):
    image = ImageOps.autocontrast(image.convert("RGB"), cutoff=1)
    image = ImageEnhance.Brightness(image).enhance(1.05)
    image = ImageEnhance.Contrast(image).enhance(1.1)
    image = ImageEnhance.Color(image).enhance(1.08)
    return ImageEnhance.Sharpness(image).enhance(1.1).convert("RGBA")


OPERATIONS = {
    "tone": [("tone step (4 enhancements, warmth, RGBA, 600x400 preview)", tone_step)],
    "enhance": [
        ("auto enhance", auto_enhance),
        ("noise reduction (median 3)",
         lambda im: im.convert("RGB").filter(ImageFilter.MedianFilter(3)).convert("RGBA")),
        ("auto white balance",
         lambda im: Image.merge("RGB", [balance(c) for c in im.convert("RGB").split()]).convert("RGBA")),
        ("smart sharpen (unsharp 2, 150, 3)",
         lambda im: im.convert("RGB").filter(ImageFilter.UnsharpMask(2, 150, 3)).convert("RGBA")),
        ("gaussian blur sigma 35 (RGBA)", lambda im: im.filter(ImageFilter.GaussianBlur(35))),
        ("brightness 1.2", lambda im: ImageEnhance.Brightness(im.convert("RGB")).enhance(1.2)),
        ("contrast 1.2", lambda im: ImageEnhance.Contrast(im.convert("RGB")).enhance(1.2)),
        ("color 1.2", lambda im: ImageEnhance.Color(im.convert("RGB")).enhance(1.2)),
        ("sharpness 1.2", lambda im: ImageEnhance.Sharpness(im.convert("RGB")).enhance(1.2)),
    ],
}


def main():
    photo = Image.open(sys.argv[1]).convert("RGBA")
    photo.load()
    print(f"  photo {photo.size[0]} x {photo.size[1]}, Pillow {PIL.__version__}")
    for name, operation in OPERATIONS[sys.argv[2]]:
        best = None
        for _ in range(3):
            start = time.perf_counter()
            operation(photo)
            elapsed = (time.perf_counter() - start) * 1000
            best = elapsed if best is None else min(best, elapsed)
        print(f"  {name}: {best:.0f} ms (best of 3)")


if __name__ == "__main__":
    main()
