// Kestrovan's program.

#include "program/Program.h"

#include <QtQml/qqmlextensionplugin.h>

#include <malloc.h>

Q_IMPORT_QML_PLUGIN(Kestrovan_PanelPlugin)

int main(int argc, char** argv) {
    // Two malloc arenas instead of one per thread: the agent watcher's
    // reading threads otherwise each keep an arena of freed memory.
    mallopt(M_ARENA_MAX, 2);
    return kestrovan::runProgram(argc, argv);
}
