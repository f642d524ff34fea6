from kit import Canvas, frame, write
W, H = 36, 32
# The hero's foot point on the stage lies 6 columns from the strip's left
# edge, where the vignette is darkest: an anchor left of the body's middle
# stands the figure a few columns further in, out of the deepest shade.
ANCHOR = (12, 32)
STAGE_X = 6   # the stage column of the hero's foot point
X0 = 11   # left edge of the body parts

def line(c, x0, y0, x1, y1, ch):
    dx, dy = abs(x1 - x0), -abs(y1 - y0)
    sx = 1 if x0 < x1 else -1
    sy = 1 if y0 < y1 else -1
    err = dx + dy
    while True:
        c.set(x0, y0, ch)
        if x0 == x1 and y0 == y1:
            break
        e2 = 2 * err
        if e2 >= dy:
            err += dy; x0 += sx
        if e2 <= dx:
            err += dx; y0 += sy

def blade(c, x0, y0, x1, y1, lit='A', dark='a', tip=None):
    """A two-pixel blade from (x0,y0) to (x1,y1): lit edge on top, shaded below."""
    line(c, x0, y0 + 1, x1, y1 + 1, dark)
    line(c, x0, y0, x1, y1, lit)

def put(c, pts, ch):
    for x, y in pts:
        c.set(x, y, ch)

# Parts every hero wears in its own cloth: 'C' stands for the cloth and 'c'
# for its shadowed form; dressed() puts them on.
BACK_ARM = """
cc
cc
ss
"""
ARM_DOWN = """
CC
CC
SS
"""
ARM_UP = """
SS
CC
CC
"""
ARM_FWD = """
CCCSS
CCCSS
"""
SIT_LEGS = """
.....CCCCCC..
....cCCCCCCC.
.........CC..
........DDDD.
"""
# robes hang a pixel lower at the sleeves and sit as one cloth
ROBE_SLEEVE_DOWN = """
CC
CC
CC
SS
"""
ROBE_SLEEVE_UP = """
SS
CC
CC
CC
"""
ROBE_SEAT = """
..CCCCCCCCCCC
.cCCYYYYYYYYY
..........DD.
"""
ROBE_FEET = """
...DD...DD...
"""

def dressed(part, cloth):
    """part in the cloth material cloth."""
    return part.replace('C', cloth).replace('c', cloth.lower())

SHADOWED = set('sagroydbzcnwvutmlj')

def lit(part):
    """Light comes from the upper left: lift shadowed letters off the left part of each row."""
    rows = part.strip('\n').split('\n')
    out = []
    for row in rows:
        solid = [i for i, ch in enumerate(row) if ch not in '. ']
        if not solid:
            out.append(row)
            continue
        f, l = solid[0], solid[-1]
        edge = f + (l - f) * 0.45
        out.append(''.join(ch.upper() if ch in SHADOWED and i <= edge else ch for i, ch in enumerate(row)))
    return '\n' + '\n'.join(out) + '\n'

def breathing(pose):
    """The idle loop every hero shares: a breath up and down twice, the eyes
    shut on the last frame; pose(c, bob, shut) draws the hero."""
    frames = []
    for bob, shut in [(0, False), (1, False), (0, False), (1, True)]:
        c = Canvas(W, H)
        pose(c, bob, shut)
        frames.append(frame(c))
    return frames, [6, 4, 6, 4]

BODY = set('SAGROYDBZCNWVUTMLJ') | SHADOWED

def edge_lit(rows):
    """The back and the top of a silhouette catch the light: a shadowed cell
    with nothing to its left or above it is drawn lit, so the figure keeps a
    light edge where it meets a dark land."""
    def empty(x, y):
        return not (0 <= y < len(rows) and 0 <= x < len(rows[y])) or rows[y][x] not in BODY
    return [''.join(ch.upper() if ch in SHADOWED and (empty(x - 1, y) or empty(x, y - 1)) else ch
                    for x, ch in enumerate(row)) for y, row in enumerate(rows)]

def on_strip(name, i, f):
    """Every pixel of a frame, its outline too, stays on the strip."""
    columns = [x for row in f.rows for x, ch in enumerate(row) if ch != '.']
    if columns:
        left = STAGE_X - ANCHOR[0] + min(columns) + f.dx - 1
        assert left >= 0, f'{name} frame {i} reaches {-left} columns past the strip'

def write_hero(name, hero):
    """Writes the hero's four animations; each of hero's functions idle,
    attack, special and rest returns (frames, durations[, hit frame])."""
    for animation in ('idle', 'attack', 'special', 'rest'):
        frames, *rest = getattr(hero, animation)()
        for i, f in enumerate(frames):
            f.rows = edge_lit(f.rows)
            on_strip(f'{name}.{animation}', i, f)
        write(f'{name}.{animation}', (W, H), ANCHOR, frames, *rest)
