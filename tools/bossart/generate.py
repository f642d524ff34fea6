#!/usr/bin/env python3
"""Writes the boss and item art files into resources/Art.

    tools/bossart/generate.py [art folder]

The files it writes are the product; run it again after changing a drawing
and look at the contact sheets (tools/art-sheet) before committing."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import bosses  # noqa: E402
import items  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, '..', '..', 'resources', 'Art')
    bosses.write_all(folder)
    items.write_all(folder)


if __name__ == '__main__':
    main()
