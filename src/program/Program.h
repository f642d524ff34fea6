#pragma once

// The program from its command line to its exit status: a refused stage
// option stops it before anything starts, "--self-check" checks the installed
// resources headless, and otherwise the application builds the edition's
// additions, then the game on the desktop with them, and runs it until the
// user quits, the session ends or SIGTERM arrives; the launch gate's stop then
// runs the one exit save.

#include "app/SelfCheck.h"

#include <string>
#include <vector>

namespace kestrovan {

// The self-check's hooks over the installed program: the panel's fonts (made
// known first), the art files the panel crops, the edition's catalog and its
// release checks over `arguments` and the program's dictionary. Needs a
// QGuiApplication for the fonts.
SelfCheckHooks liveSelfCheckHooks(std::vector<std::string> arguments);

// Runs the program.
int runProgram(int argc, char** argv);

}  // namespace kestrovan
