#pragma once

// What the look screens offer to others: a sample look of a class that
// differs from its default, for timing a rebake of the hero.

#include "core/Identifiers.h"
#include "hibit/HeroLook.h"

namespace kestrovan::LookModel {

// Per region (at place i), among the colours open to everyone other than the
// class default, the one at place 2i + 1 counted round; a region with no such
// colour keeps its default. It depends on the class alone.
HeroLook sampleLook(HeroClass heroClass);

}  // namespace kestrovan::LookModel
