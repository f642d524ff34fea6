"""The bug boss: a giant plum mantis with folded steel scythes, a striped
abdomen and wings, its big eyes glowing pink (P, p), the only such cells."""

from paint import Canvas
from common import W, H

REMAP = {}
RAGE_REMAP = {'Z': 'ZH', 'R': 'RH'}


def draw(breath=0, step=0, scythe='fold', eyes='open', wings=0, lean=0):
    c = Canvas(W, H)
    b = breath
    # wings behind
    if wings:
        # two veined membranes raised over the back
        c.ring(31, 9 - wings, 11, 3.5 + wings, '~')
        c.ring(35, 12 - wings, 9, 3 + wings, ':')
        c.line(22, 11, 40, 8 - wings, ':')
    # legs
    for (x0, y0, kx, fx) in [(22, 23, 19, 16), (27, 24, 30, 33), (32, 24, 36, 39)]:
        k = 1 if step else 0
        c.line(x0, y0 + b, kx - k, 28, 'Z', 2)
        c.line(kx - k, 28, fx - k, 33, 'Z')
        c.set(fx - k - 1, 33, 'Z')
    # abdomen with stripes, wings folded over it
    c.ellipse(34, 20 + b, 10.5, 6.5, 'Z')
    for x in range(26, 45, 3):
        for y in range(15, 28):
            if c.get(x, y + b) == 'Z':
                c.set(x, y + b, 'R')
    c.shade(lambda x, y: c.get(x, y) in 'ZR' and y > 22 + b)
    c.polygon([(22, 16 + b), (42, 15 + b), (45, 18 + b), (26, 20 + b)], 'O')
    c.shade(lambda x, y: c.get(x, y) == 'O' and (y >= 18 + b or (x % 4 == 0)))
    # thorax: a long neck rising to the head
    c.line(24 + lean, 21 + b, 14 + lean, 10 + b, 'Z', 5)
    c.ellipse(23 + lean, 20 + b, 4, 3.5, 'Z')
    # head: a wide triangle, eyes at its corners
    hx, hy = 10 + lean, 7 + b
    c.polygon([(hx - 7, hy - 3), (hx + 7, hy - 3), (hx + 1, hy + 6), (hx - 1, hy + 6)], 'Z')
    c.shade(lambda x, y: c.get(x, y) == 'Z' and y > hy + 2 and x > hx - 2 and x < hx + 8)
    c.stamp("RR", hx - 1, hy + 4)
    if eyes == 'squint':
        c.stamp("ppp", hx - 7, hy - 2)
        c.stamp("ppp", hx + 4, hy - 2)
    else:
        c.stamp(".PP\nPPp\nPpp", hx - 7, hy - 4)
        c.stamp("PP.\nPpp\n.pp", hx + 4, hy - 4)
    # antennae
    c.line(hx - 3, hy - 4, hx - 7, hy - 7, 'Z')
    c.line(hx + 2, hy - 4, hx + 5, hy - 7, 'Z')
    # scythes
    sx, sy = 16 + lean, 15 + b
    if scythe == 'raise':
        c.line(sx, sy, sx - 5, sy - 9, 'Z', 2)
        c.line(sx - 5, sy - 9, sx - 12, sy - 5, 'A', 2)
        c.line(sx - 12, sy - 5, sx - 13, sy - 2, 'A')
    elif scythe == 'strike':
        c.line(sx, sy, sx - 8, sy + 5, 'Z', 2)
        c.line(sx - 8, sy + 5, sx - 15, sy + 13, 'A', 2)
        c.line(sx - 15, sy + 13, sx - 12, sy + 15, 'A')
    else:
        c.line(sx, sy, sx - 6, sy + 4, 'Z', 2)
        c.line(sx - 6, sy + 4, sx - 4, sy - 3 + 0, 'A', 2)
        c.line(sx - 4, sy - 3, sx - 2, sy - 2, 'A')
    c.shade(lambda x, y: c.get(x, y) == 'A' and (x + y) % 3 == 0)
    return c
