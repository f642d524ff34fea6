"""What the art generators share: a grid of art characters to draw on and the
writer of the art file format the game reads.

An art file is a header (name, size, frame count, durations, anchor, the
optional hit frame, alpha) followed by one block per frame: its mode, offset,
optional rim light and key remap, then its rows of art keys ('.' is empty).
"""

import os
from dataclasses import dataclass, field


class Canvas:
    """A width x height grid of art characters, '.' where nothing is drawn."""

    def __init__(self, width, height):
        self.w = width
        self.h = height
        self.g = [['.'] * width for _ in range(height)]

    def copy(self):
        c = type(self)(self.w, self.h)
        c.g = [row[:] for row in self.g]
        return c

    def get(self, x, y):
        if 0 <= x < self.w and 0 <= y < self.h:
            return self.g[y][x]
        return '.'

    def set(self, x, y, ch):
        """Paints one cell, rounded to the grid; off-canvas cells and ' ' are ignored."""
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h and ch != ' ':
            self.g[y][x] = ch

    def stamp(self, part, x, y, flip=False):
        """Lays multi-line text over the canvas with its top-left at (x, y);
        '.' and ' ' stay transparent, '_' erases. flip mirrors it left to right."""
        for j, line in enumerate(part.strip('\n').split('\n')):
            if flip:
                line = line[::-1]
            for i, ch in enumerate(line):
                if ch not in '. ':
                    self.set(x + i, y + j, '.' if ch == '_' else ch)
        return self

    def rows(self):
        return [''.join(r) for r in self.g]


@dataclass
class Frame:
    """One frame of an art file. rim is "side colour alpha"; remap maps keys to
    art kinds and is written in its own order."""
    rows: list
    mode: str = 'shade'
    dx: int = 0
    dy: int = 0
    rim: str = None
    remap: dict = field(default_factory=dict)


def write_art(folder, name, size, anchor, frames, durations, hit_at=None, alpha=1, comment=None):
    """Writes folder/<name>.txt, headed by the comment lines if any, and returns its path."""
    width, height = size
    assert len(frames) == len(durations), name
    lines = ['# ' + c for c in comment.split('\n')] if comment else []
    lines += [
        f'name {name}',
        f'size {width} {height}',
        f'frames {len(frames)}',
        'durations ' + ' '.join(str(d) for d in durations),
        f'anchor {anchor[0]} {anchor[1]}',
    ]
    if hit_at is not None:
        assert 0 <= hit_at < len(frames), name
        lines.append(f'hitAt {hit_at}')
    lines.append(f'alpha {alpha:g}')
    for i, f in enumerate(frames):
        lines += ['', f'frame {i}', f'mode {f.mode}', f'dx {f.dx}', f'dy {f.dy}']
        if f.rim:
            lines.append(f'rim {f.rim}')
        if f.remap:
            lines.append('remap ' + ' '.join(f'{k}={v}' for k, v in f.remap.items()))
        assert len(f.rows) == height, f'{name} frame {i}: {len(f.rows)} rows, expected {height}'
        for j, row in enumerate(f.rows):
            assert len(row) == width, f'{name} frame {i} row {j}: {row!r} is not {width} wide'
        lines += f.rows
    path = os.path.join(folder, name + '.txt')
    with open(path, 'w') as fh:
        fh.write('\n'.join(lines) + '\n')
    return path
