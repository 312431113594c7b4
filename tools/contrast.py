#!/usr/bin/env python3
"""Measures how well every caption of the window's screenshots stands out from what lies behind it.

    python3 tools/contrast.py [docs]

Reads the captions*.json lists that zeltra-screenshots writes beside its pictures (each
caption's text, rectangle in the picture's pixels and text colour) and prints, per caption, the
contrast ratio between its text colour and the pixels behind it, as the WCAG defines the ratio
(1:1 to 21:1). A caption below 3:1, the figure for large text, fails the run (exit status 1).

The pixels behind a caption are found in its rectangle: first the rectangle's most common colour
once the text's own pixels are set aside; then, in each row the text passes through, the most
common of the pixels no more than a tenth of the way from that colour towards the text's (the
edges of the strokes are blends of the two; a row on a gradient has a background of its own).
The lowest ratio over those rows counts, so a caption on a gradient is measured where the gradient
is worst for it, and a row the text does not reach (the margin of a label that dips under the box
below it) does not count. A caption whose colour shows nowhere in its rectangle fails: its recorded
colour is not the one it is drawn in.
"""
import json
import sys
from collections import Counter
from pathlib import Path

try:
    from PIL import Image
except ImportError:
    sys.exit(f"{sys.executable} has no PIL: tools/install-deps.sh installs Debian's python3-pil for /usr/bin/python3")

MINIMUM = 3.0
INK = 8          # a pixel this close (per channel) to the text colour is the text's own
INK_SEEN = 48    # some pixel this close must exist, or the text is not drawn in its colour
FAR = 0.9 ** 2  # a row's background lies at most a tenth of the way from the caption's towards the text


def luminance(rgb):
    def channel(v):
        c = v / 255
        return c / 12.92 if c <= 0.03928 else ((c + 0.055) / 1.055) ** 2.4
    r, g, b = (channel(v) for v in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def ratio(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


def near(p, q, d):
    return all(abs(x - y) <= d for x, y in zip(p, q))


def distance(p, q):
    return sum((x - y) ** 2 for x, y in zip(p, q))


def measure(image, caption):
    x, y, w, h = caption["rect"]
    ink = tuple(caption["color"])
    x0, y0 = max(x, 0), max(y, 0)
    x1, y1 = min(x + w, image.width), min(y + h, image.height)
    pixels = image.load()
    rows = [[pixels[col, row][:3] for col in range(x0, x1)] for row in range(y0, y1)]
    around = Counter(p for row in rows for p in row if not near(p, ink, INK))
    if not around:  # nothing but text: the caption is lost in its own colour
        return 1.0, ink, True
    candidate = around.most_common(1)[0][0]
    seen = False
    worst = None
    for row in rows:
        if not any(near(p, ink, INK_SEEN) for p in row):
            continue
        seen = True
        behind = Counter(p for p in row if distance(p, ink) >= FAR * distance(candidate, ink))
        if not behind:
            continue
        r = ratio(ink, behind.most_common(1)[0][0])
        if worst is None or r < worst[0]:
            worst = (r, behind.most_common(1)[0][0])
    if worst is None:
        return ratio(ink, candidate), candidate, seen
    return worst[0], worst[1], seen


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else "docs")
    lists = sorted(folder.glob("captions*.json"))
    if not lists:
        sys.exit(f"no captions*.json in {folder}: run zeltra-screenshots {folder} first")
    failed = []
    lowest = None
    count = 0
    for listing in lists:
        for picture in json.loads(listing.read_text(encoding="utf-8")):
            image = Image.open(folder / picture["image"]).convert("RGB")
            print(f"{picture['image']}:")
            for caption in picture["captions"]:
                r, background, seen = measure(image, caption)
                count += 1
                verdict = "ok" if r >= MINIMUM and seen else ("colour not seen" if not seen else "LOW")
                print(f"  {r:5.2f}:1  {caption['text']!r:<22} {caption['name']:<24} "
                      f"text {tuple(caption['color'])} on {background}  {verdict}")
                if verdict != "ok":
                    failed.append((picture["image"], caption["name"], caption["text"], r, verdict))
                if lowest is None or r < lowest[0]:
                    lowest = (r, caption["text"], caption["name"], picture["image"])
    print(f"{count} captions measured; lowest {lowest[0]:.2f}:1 ({lowest[1]!r}, {lowest[2]}, {lowest[3]}); "
          f"minimum {MINIMUM:.0f}:1")
    for image, name, text, r, verdict in failed:
        print(f"FAIL {image} {name} {text!r}: {r:.2f}:1 ({verdict})", file=sys.stderr)
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
