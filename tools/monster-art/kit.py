"""Frame building blocks for the monster art generator.

A pose is a list of equal-length strings, one character per art pixel, in the
key set of the art files; the monsters' animations are lists of artkit.Frame
values made from poses.
"""

BODY_EXEMPT = set(".") | set("1234567890Ii$&~:")  # empty and effect keys


def canvas(width, height):
    return ["." * width for _ in range(height)]


def with_rows(rows, changes):
    """The pose with some rows drawn anew: changes maps a row index to its new row."""
    out = list(rows)
    for i, row in changes.items():
        assert len(row) == len(out[i]), row
        out[i] = row
    return out


def place(rows, sprite, x, y):
    """Lays sprite over rows with its top-left at (x, y); '.' is see-through."""
    out = [list(r) for r in rows]
    for j, line in enumerate(sprite):
        for i, c in enumerate(line):
            if c == ".":
                continue
            yy, xx = y + j, x + i
            if 0 <= yy < len(out) and 0 <= xx < len(out[0]):
                out[yy][xx] = c
    return ["".join(r) for r in out]


def shift(rows, dx, dy):
    """Moves the picture inside its canvas; what leaves the canvas is lost."""
    return place(canvas(len(rows[0]), len(rows)), rows, dx, dy)


def recolor(rows, mapping):
    return ["".join(mapping.get(c, c) for c in r) for r in rows]


def squash(rows, factor):
    """Shrinks the picture vertically to factor of its height, feet kept on the bottom row."""
    h = len(rows)
    top = next((i for i, r in enumerate(rows) if r.strip(".")), h)
    body = rows[top:]
    n = max(1, round(len(body) * factor))
    picked = [body[min(len(body) - 1, int((k + 0.5) * len(body) / n))] for k in range(n)]
    return canvas(len(rows[0]), h - n) + picked


def lean(rows, k):
    """Shears the picture: a row y rows above the bottom moves round(y * k) pixels (negative leans left)."""
    h, w = len(rows), len(rows[0])
    out = []
    for y, r in enumerate(rows):
        s = round((h - 1 - y) * k)
        line = "." * s + r if s >= 0 else r[-s:] + "." * (-s)
        out.append(line[:w] if s >= 0 else line[-w:] if len(line) > w else line)
    return [l[:w].ljust(w, ".") for l in out]


def hash2(x, y, seed):
    v = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    v = ((v ^ (v >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((v ^ (v >> 16)) & 0xFFFF) / 65536.0


def dissolve(rows, amount, seed, dust=":"):
    """Turns a share of the body into dust specks (amount 0..1), picked by a fixed hash."""
    out = []
    for y, r in enumerate(rows):
        line = []
        for x, c in enumerate(r):
            if c not in BODY_EXEMPT and hash2(x, y, seed) < amount:
                line.append(dust if hash2(x, y, seed + 7) < 0.35 else ".")
            else:
                line.append(c)
        out.append("".join(line))
    return out


def fade_to_dust(rows, seed, keep=0.0):
    """Only specks remain where the body was."""
    out = []
    for y, r in enumerate(rows):
        line = []
        for x, c in enumerate(r):
            if c in BODY_EXEMPT:
                line.append(".")
            elif hash2(x, y, seed) < keep:
                line.append(c)
            else:
                line.append(":" if hash2(x, y, seed + 3) < 0.18 else ".")
        out.append("".join(line))
    return out
