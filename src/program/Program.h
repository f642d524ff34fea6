#pragma once

// The program from its command line to its exit status: a refused stage
// option stops it before anything starts, "--self-check" checks the installed
// resources headless, and otherwise the application runs the game through the
// edition's launch gate until the user quits, the session ends or SIGTERM
// arrives; the gate's stop then runs the one exit save.

#include "app/SelfCheck.h"
#include "app/StatusMenu.h"
#include "direct/LaunchGate.h"
#include "panel/PanelTypes.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrovan {

// The game as the program drives it: the gate's part, and the panel a later
// launch asks for.
class ProgramGame : public RunningGame {
public:
    // Opens the panel with the keyboard, as the menu's entry does.
    virtual void openPanel() = 0;
    // Writes the exit save without touching a window, for an end that cannot
    // stop the game (the display went away); the game is stopped after it.
    virtual void saveWithoutDisplay() = 0;
};

// Builds the running game with the edition's settings page and menu entries.
using GameFactory =
    std::function<std::shared_ptr<ProgramGame>(SettingsExtraSection, std::vector<StatusMenu::ExtraItem>)>;

// The self-check's hooks over the installed program: the panel's fonts (made
// known first), the art files the panel crops, the edition's catalog and its
// release checks over `arguments` and the program's dictionary. Needs a
// QGuiApplication for the fonts.
SelfCheckHooks liveSelfCheckHooks(std::vector<std::string> arguments);

// The game on the X11 desktop. The settings page waits for the Settings tab
// that shows it.
std::shared_ptr<ProgramGame> makeDesktopGame(SettingsExtraSection section, std::vector<StatusMenu::ExtraItem> items);

// Runs the program; `makeGame` builds the game the application shows. With
// no factory the application refuses to start and says so.
int runProgram(int argc, char** argv, const GameFactory& makeGame);

}  // namespace kestrovan
