#!/usr/bin/env python3
# Writes the art files of the heroes, the spirits with their projectiles, the
# camp fire and the tomb into resources/Art from the parts drawn in the
# scripts beside this one. After a change, look at the art sheets
# (cmake --build <build> --target art-sheets) and record the new bakes
# (KESTROVAN_RECORD_ART_HASHES=1 test_hibit --gtest_filter=ArtSet.*).
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path[:0] = [HERE, os.path.dirname(HERE)]  # and the shared artkit

import bard
import camp
import cleric
import mage
import rogue
import spirits
import warrior
from hero_common import write_hero

for hero in (warrior, mage, cleric, rogue, bard):
    write_hero(hero.__name__, hero)
spirits.emberwisp()
spirits.knotling()
spirits.projectiles()
camp.campfire()
camp.tomb()
