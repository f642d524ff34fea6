"""Small painting kit for the boss and item art generators.

A Canvas is a grid of art characters ('.' is empty). Shapes are painted in
material letters; lower-case letters are the shadowed form of a material.
Files are written in the art file format the game reads.
"""

import math
import os


class Canvas:
    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.g = [['.'] * width for _ in range(height)]

    def copy(self):
        c = Canvas(self.w, self.h)
        c.g = [row[:] for row in self.g]
        return c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.g[y][x]
        return '.'

    def set(self, x, y, ch):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h and ch != ' ':
            self.g[y][x] = ch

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

    def stamp(self, text, x0, y0, flip=False):
        """Lays multi-line text over the canvas; '.' and ' ' stay transparent."""
        lines = [l for l in text.strip('\n').split('\n')]
        for dy, line in enumerate(lines):
            if flip:
                line = line[::-1]
            for dx, ch in enumerate(line):
                if ch not in '. ':
                    self.set(x0 + dx, y0 + dy, ch)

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

    def rows(self):
        return [''.join(r) for r in self.g]


MATERIALS = set('SAGROYDBZCNWVUTMLJ')
EFFECTS = set('1234567890Ii$&~:')


class Frame:
    def __init__(self, canvas, mode='shade', dx=0, dy=0, remap=None, rim=None):
        self.canvas = canvas
        self.mode = mode
        self.dx = dx
        self.dy = dy
        self.remap = remap or {}
        self.rim = rim


def write_art(folder, name, frames, durations, anchor, hit_at=None, alpha=1):
    assert len(frames) == len(durations)
    w, h = frames[0].canvas.w, frames[0].canvas.h
    out = [f'name {name}', f'size {w} {h}', f'frames {len(frames)}',
           'durations ' + ' '.join(str(d) for d in durations),
           f'anchor {anchor[0]} {anchor[1]}']
    if hit_at is not None:
        out.append(f'hitAt {hit_at}')
    out.append(f'alpha {alpha}')
    for i, f in enumerate(frames):
        out += ['', f'frame {i}', f'mode {f.mode}', f'dx {f.dx}', f'dy {f.dy}']
        if f.rim:
            out.append(f'rim {f.rim}')
        if f.remap:
            out.append('remap ' + ' '.join(f'{k}={v}' for k, v in sorted(f.remap.items())))
        rows = f.canvas.copy().light_edges().rows()
        for r in rows:
            assert len(r) == w
        out += rows
    text = '\n'.join(out) + '\n'
    with open(os.path.join(folder, name + '.txt'), 'w') as fh:
        fh.write(text)
