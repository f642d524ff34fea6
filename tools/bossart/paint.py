"""Small painting kit for the boss and item art generators.

A Canvas is a grid of art characters ('.' is empty). Shapes are painted in
material letters; lower-case letters are the shadowed form of a material.
frame() turns a canvas into a frame for artkit.write_art.
"""

import math

import artkit


class Canvas(artkit.Canvas):
    def rect(self, x0, y0, x1, y1, ch):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.set(x, y, ch)

    def ellipse(self, cx, cy, rx, ry, ch, only=None):
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0:
                    if only is None or only(x, y):
                        self.set(x, y, ch)

    def line(self, x0, y0, x1, y1, ch, width=1):
        n = int(max(abs(x1 - x0), abs(y1 - y0))) + 1
        for i in range(n + 1):
            t = i / n
            x = x0 + (x1 - x0) * t
            y = y0 + (y1 - y0) * t
            r = (width - 1) / 2
            for oy in range(-int(math.floor(r)), int(math.ceil(r)) + 1):
                for ox in range(-int(math.floor(r)), int(math.ceil(r)) + 1):
                    self.set(x + ox, y + oy, ch)

    def ring(self, cx, cy, rx, ry, ch):
        """The one-pixel border of an ellipse."""
        inside = lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0
        for y in range(int(cy - ry) - 1, int(cy + ry) + 2):
            for x in range(int(cx - rx) - 1, int(cx + rx) + 2):
                if inside(x, y) and not (inside(x - 1, y) and inside(x + 1, y) and
                                         inside(x, y - 1) and inside(x, y + 1)):
                    self.set(x, y, ch)

    def polygon(self, pts, ch):
        ys = [p[1] for p in pts]
        for y in range(int(min(ys)), int(max(ys)) + 1):
            yc = y + 0.5
            xs = []
            for i in range(len(pts)):
                (ax, ay), (bx, by) = pts[i], pts[(i + 1) % len(pts)]
                if (ay <= yc < by) or (by <= yc < ay):
                    xs.append(ax + (yc - ay) * (bx - ax) / (by - ay))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                for x in range(int(math.ceil(xs[i] - 0.5)), int(math.floor(xs[i + 1] - 0.5)) + 1):
                    self.set(x, y, ch)

    def shade(self, test, letters=None):
        """Turns material letters where test(x, y) holds into their shadowed form."""
        for y in range(self.h):
            for x in range(self.w):
                ch = self.g[y][x]
                if ch.isalpha() and ch.isupper() and ch in MATERIALS and test(x, y):
                    if letters is None or ch in letters:
                        self.g[y][x] = ch.lower()

    def recolour(self, mapping):
        for y in range(self.h):
            for x in range(self.w):
                ch = self.g[y][x]
                if ch in mapping:
                    self.g[y][x] = mapping[ch]

    def light_edges(self):
        """The light comes from the upper left: a shadowed cell on a top or
        left edge of the body (empty or an effect above it or to its left)
        takes the lit form of its material."""
        solid = lambda x, y: (c := self.get(x, y)) != '.' and c not in EFFECTS
        lit = [(x, y) for y in range(self.h) for x in range(self.w)
               if self.g[y][x].islower() and self.g[y][x].upper() in MATERIALS
               and (not solid(x, y - 1) or not solid(x - 1, y))]
        for x, y in lit:
            self.g[y][x] = self.g[y][x].upper()
        return self

    def shifted(self, dx, dy):
        c = Canvas(self.w, self.h)
        for y in range(self.h):
            for x in range(self.w):
                c.set(x + dx, y + dy, self.g[y][x])
        return c

    def over(self, other):
        """Paints the solid cells of other over this canvas."""
        for y in range(self.h):
            for x in range(self.w):
                if other.g[y][x] != '.':
                    self.g[y][x] = other.g[y][x]


MATERIALS = set('SAGROYDBZCNWVUTMLJ')
EFFECTS = set('1234567890Ii$&~:')


def frame(canvas, mode='shade', dx=0, dy=0, remap=None, rim=None):
    """A frame of the canvas as it is written: its edges lit from the upper
    left, its remap in key order."""
    return artkit.Frame(canvas.copy().light_edges().rows(), mode, dx, dy, rim, dict(sorted((remap or {}).items())))
