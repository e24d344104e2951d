#!/usr/bin/python3
"""The reference library's Lanczos on the same resizes as bench_resize (run with /usr/bin/python3).

Reports the best wall time of several runs per resize, on the photo in VEXLORA_BENCH_PHOTO or
a 4000 x 3000 opaque RGBA picture with gradients and noise (as bench_photo)."""
import os
import time

from PIL import Image, ImageChops


def photo():
    path = os.environ.get("VEXLORA_BENCH_PHOTO")
    if path:
        return Image.open(path).convert("RGBA")
    size = (4000, 3000)
    across = Image.linear_gradient("L").rotate(90).resize(size)
    down = Image.linear_gradient("L").resize(size)
    noise = Image.effect_noise(size, 12)
    channels = [ImageChops.add(across, noise, 1, -128), ImageChops.add(down, noise, 1, -128),
                ImageChops.add(ImageChops.invert(across), noise, 1, -128),
                Image.new("L", size, 255)]
    return Image.merge("RGBA", channels)


def best_ms(image, size, runs=5):
    best = float("inf")
    for _ in range(runs):
        start = time.perf_counter()
        image.resize(size, Image.LANCZOS)
        best = min(best, time.perf_counter() - start)
    return best * 1e3


def main():
    big = photo()
    small = big.resize((1000, 750), Image.LANCZOS)
    for name, image, size in [("reduce 1080x1080", big, (1080, 1080)),
                              ("reduce 1920x1080", big, (1920, 1080)),
                              ("enlarge 1000x750 -> 4000x3000", small, (4000, 3000))]:
        print(f"PIL LANCZOS {name}: {best_ms(image, size):.1f} ms")


if __name__ == "__main__":
    main()
