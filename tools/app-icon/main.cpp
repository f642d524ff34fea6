// app-icon: draws the program's icon at every size the icon theme gets.
//
//   app-icon -o <folder> [--art <Art folder>] [--status]
//
// Writes <folder>/<size>.png for each size, from the shipped art unless
// another Art folder is named; with --status also a magnified look at each
// status icon's mask, <folder>/status-<icon>.png.

#include "app/AppIcon.h"
#include "app/StatusMenu.h"
#include "base/AtomicFile.h"
#include "hibit/ArtLibrary.h"
#include "raster/Png.h"

#include <fmt/format.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

int main(int argc, char** argv) {
    using namespace kestrovan;
    std::optional<std::filesystem::path> output;
    std::optional<std::filesystem::path> art = ArtLibrary::bundledDirectory();
    bool status = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "-o" && i + 1 < argc) {
            output = argv[++i];
        } else if (argument == "--art" && i + 1 < argc) {
            art = argv[++i];
        } else if (argument == "--status") {
            status = true;
        } else {
            std::fprintf(stderr, "usage: app-icon -o <folder> [--art <Art folder>] [--status]\n");
            return 2;
        }
    }
    if (!output) {
        std::fprintf(stderr, "usage: app-icon -o <folder> [--art <Art folder>] [--status]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(*output, error);
    ArtLibrary library(art);
    for (const int size : appIconSizes) {
        const raster::ImageRef icon = appIcon(size, library);
        const std::filesystem::path file = *output / fmt::format("{}.png", size);
        if (!icon || writeFileAtomically(file, raster::encodePng(*icon))) {
            std::fprintf(stderr, "app-icon: could not write %s\n", file.c_str());
            return 1;
        }
    }
    for (const StatusIcon icon : allCases<StatusIcon>()) {
        const std::filesystem::path file = *output / fmt::format("status-{}.png", rawValue(icon));
        if (status && !StatusMenu::writePreview(icon, library, file)) {
            std::fprintf(stderr, "app-icon: could not write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
