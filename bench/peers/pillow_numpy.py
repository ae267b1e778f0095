#!/usr/bin/python3
"""The lettering pipeline in Pillow and numpy, for comparing whole processes
with `zintara render examples/all-effects.json`: aliased text in a tiled
texture, a three-direction emboss, a gaussian shadow, a per-column warp of
the layer between two lines, the background texture, a frame and a 3x3 box
blur, written as a PNG.

    bench/peers/pillow_numpy.py [WIDTHxHEIGHT] [OUT.png]    (3000x1333, /tmp/peer-pillow.png)

Debian's python3-pil and python3-numpy are installed through apt-get when
they are missing.
"""
import os
import subprocess
import sys

SYSTEM_PYTHON = "/usr/bin/python3"


def _importable(python):
    return subprocess.run([python, "-c", "import numpy, PIL"], capture_output=True).returncode == 0


def _ensure_modules():
    try:
        import numpy  # noqa: F401
        import PIL  # noqa: F401
        return
    except ImportError:
        pass
    # Debian's packages serve Debian's interpreter, not one found first on PATH.
    if not (os.path.exists(SYSTEM_PYTHON) and _importable(SYSTEM_PYTHON)):
        sudo = [] if os.geteuid() == 0 else ["sudo"]
        env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
        subprocess.run(sudo + ["apt-get", "update", "-q"], check=True, env=env)
        subprocess.run(sudo + ["apt-get", "install", "-y", "-q", "--no-install-recommends",
                               "python3-pil", "python3-numpy", "fonts-dejavu-core"], check=True, env=env)
    if os.path.realpath(sys.executable) == os.path.realpath(SYSTEM_PYTHON):
        sys.exit("numpy and Pillow are still missing")
    os.execv(SYSTEM_PYTHON, [SYSTEM_PYTHON] + sys.argv)


_ensure_modules()

import numpy as np  # noqa: E402
from PIL import Image, ImageDraw, ImageFilter, ImageFont  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
TEXTURES = os.path.join(HERE, "..", "..", "surface", "textures")
FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"


def tiled(name, w, h):
    tile = np.asarray(Image.open(os.path.join(TEXTURES, name)).convert("RGB"), dtype=np.uint8)
    reps = (-(-h // tile.shape[0]), -(-w // tile.shape[1]), 1)
    return np.tile(tile, reps)[:h, :w]


def text_mask(w, h):
    """The word, aliased, as large as fits w x h: 1 in the letters."""
    size = h
    font = ImageFont.truetype(FONT, size)
    left, top, right, bottom = font.getbbox("Zintara")
    size = int(size * min(w / (right - left), h / (bottom - top)))
    font = ImageFont.truetype(FONT, size)
    left, top, right, bottom = font.getbbox("Zintara")
    image = Image.new("L", (w, h), 0)
    draw = ImageDraw.Draw(image)
    draw.fontmode = "1"  # no anti-aliasing
    draw.text(((w - (right - left)) // 2 - left, (h - (bottom - top)) // 2 - top), "Zintara", fill=255, font=font)
    return np.asarray(image) > 127


def emboss(letters, mask, unit):
    """Lit from three directions, as three light rays: each direction adds
    the difference of the (softened) shape and its shifted copy."""
    soft = np.asarray(Image.fromarray(mask.astype(np.uint8) * 255).filter(ImageFilter.GaussianBlur(2 * unit)),
                      dtype=np.float32)
    relief = np.zeros(mask.shape, np.float32)
    for dy, dx, weight in ((-1, 0, 0.8), (0, -1, 0.8), (-1, -1, 1.0)):
        shifted = np.roll(soft, (dy * unit, dx * unit), axis=(0, 1))
        relief += weight * (soft - shifted)
    lit = letters.astype(np.float32) + relief[:, :, None]
    return np.clip(lit, 0, 255).astype(np.uint8)


def layer(w, h, unit):
    """The text layer: coloured letters over a soft shadow, with coverage."""
    mask = text_mask(w - 8 * unit, h - 8 * unit)
    mask = np.pad(mask, ((2 * unit, 6 * unit), (2 * unit, 6 * unit)))
    letters = emboss(tiled("tex13_water.gif", w, h), mask, unit)
    # The shadow (softness 15, offset 8) keeps its size, as in the design file.
    shadow = np.asarray(Image.fromarray(mask.astype(np.uint8) * 178).filter(ImageFilter.GaussianBlur(6)),
                        dtype=np.uint8)
    shadow = np.roll(shadow, (8, 8), axis=(0, 1))
    alpha = np.where(mask, 255, shadow).astype(np.uint8)
    colour = np.where(mask[:, :, None], letters, 0).astype(np.uint8)
    return colour, alpha


def warp(colour, alpha, w, h):
    """Column i of the envelope takes a column of the layer and stretches it
    between a falling top line and a falling bottom line."""
    th, tw = alpha.shape
    x0, x1 = w // 20, w - w // 20
    xs = np.arange(w)
    t = np.clip((xs - x0) / (x1 - x0), 0, 1)
    top = (h * 0.05 + t * h * 0.25).astype(np.int64)
    bottom = (h * 0.70 + t * h * 0.25).astype(np.int64)
    ys = np.arange(h)[:, None]
    inside = (ys >= top) & (ys <= bottom) & (xs >= x0) & (xs <= x1)
    rows = ((ys - top) * (th - 1) // np.maximum(bottom - top, 1)).clip(0, th - 1)
    cols = np.broadcast_to(((xs - x0) * (tw - 1) // (x1 - x0)).clip(0, tw - 1), rows.shape)
    a = np.where(inside, alpha[rows, cols], 0).astype(np.float32)[:, :, None] / 255
    return colour[rows, cols], a


def frame(picture, f=15):
    """A raised edge: light on the top and left, dark on the bottom and right."""
    out = picture.astype(np.int16)
    out[:f, :] += 60
    out[:, :f] += 60
    out[-f:, :] -= 60
    out[:, -f:] -= 60
    return np.clip(out, 0, 255).astype(np.uint8)


def main():
    size = sys.argv[1] if len(sys.argv) > 1 else "3000x1333"
    out = sys.argv[2] if len(sys.argv) > 2 else "/tmp/peer-pillow.png"
    w, h = (int(v) for v in size.split("x"))
    unit = max(1, w // 300)
    colour, alpha = layer(w, int(h * 0.9), unit)
    source, a = warp(colour, alpha, w, h)
    background = tiled("tex04_brushed_metal.gif", w, h).astype(np.float32)
    picture = (background * (1 - a) + source.astype(np.float32) * a + 0.5).astype(np.uint8)
    picture = frame(picture)
    Image.fromarray(picture).filter(ImageFilter.BoxBlur(1)).save(out)


if __name__ == "__main__":
    main()
