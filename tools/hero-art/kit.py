# Helpers for composing art files from stamped parts.
import os
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'resources', 'Art')

class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.g = [['.'] * w for _ in range(h)]
    def stamp(self, part, x, y, flip=False):
        lines = [l for l in part.strip('\n').split('\n')]
        for j, line in enumerate(lines):
            if flip:
                line = line[::-1]
            for i, ch in enumerate(line):
                if ch in '. ':
                    continue
                if ch == '_':  # explicit erase
                    ch = '.'
                xx, yy = x + i, y + j
                if 0 <= xx < self.w and 0 <= yy < self.h:
                    self.g[yy][xx] = ch
        return self
    def rows(self):
        return [''.join(r) for r in self.g]
    def copy(self):
        c = Canvas(self.w, self.h)
        c.g = [r[:] for r in self.g]
        return c

def frame(canvas, mode='shade', dx=0, dy=0, rim=None, remap=None):
    return dict(rows=canvas.rows() if isinstance(canvas, Canvas) else canvas, mode=mode, dx=dx, dy=dy, rim=rim, remap=remap)

def write(name, size, anchor, frames, durations, hitAt=None, alpha=1, comment=None):
    assert len(frames) == len(durations), name
    w, h = size
    out = []
    if comment:
        for c in comment.split('\n'):
            out.append('# ' + c)
    out.append(f'name {name}')
    out.append(f'size {w} {h}')
    out.append(f'frames {len(frames)}')
    out.append('durations ' + ' '.join(str(d) for d in durations))
    out.append(f'anchor {anchor[0]} {anchor[1]}')
    if hitAt is not None:
        out.append(f'hitAt {hitAt}')
    out.append(f'alpha {alpha:g}')
    for i, f in enumerate(frames):
        out.append('')
        out.append(f'frame {i}')
        out.append(f'mode {f["mode"]}')
        out.append(f'dx {f["dx"]}')
        out.append(f'dy {f["dy"]}')
        if f.get('rim'):
            s, c, a = f['rim']
            out.append(f'rim {s} {c} {a:g}')
        if f.get('remap'):
            out.append('remap ' + ' '.join(f'{k}={v}' for k, v in f['remap'].items()))
        rows = f['rows']
        assert len(rows) == h and all(len(r) == w for r in rows), (name, i)
        out.extend(rows)
    text = '\n'.join(out) + '\n'
    path = os.path.join(OUT, name + '.txt')
    with open(path, 'w') as fh:
        fh.write(text)
    return path
