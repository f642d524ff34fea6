#pragma once

// What the look screens offer to others: a sample look of a class that
// differs from its default, for timing a rebake of the hero.

#include "core/Identifiers.h"
#include "hibit/HeroLook.h"

namespace kestrovan::LookModel {

// Per region, the first colour open to everyone that is not the class
// default; a region with no such colour keeps its default.
HeroLook sampleLook(HeroClass heroClass);

}  // namespace kestrovan::LookModel
