// panel-sheet: writes the panel's screens, drawn from the fixture games, as
// PNG files "<scene>@<scale>.png" for review; any warning a view reports is
// printed and makes the exit status 1.
//
//   panel-sheet [-o folder] [--scale s]... [scene]...
//
// The scene "root" stands for every scene of the whole panel ("root-…" and "battle-…").
//
// The share cards ("card-short", "card-long") are written once, as "<card>.png".

#include "panel/PanelScenes.h"

#include <QtCore/QDir>
#include <QtCore/QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    std::string folder = "panel-sheets";
    std::vector<double> scales;
    std::vector<std::string> scenes;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "-o" && i + 1 < argc) {
            folder = argv[++i];
        } else if (argument == "--scale" && i + 1 < argc) {
            char* end = nullptr;
            const double scale = std::strtod(argv[++i], &end);
            if (end == argv[i] || *end != '\0' || !(scale >= 0.5 && scale <= 4)) {
                std::fprintf(stderr, "panel-sheet: a scale is a number from 0.5 to 4\n");
                return 2;
            }
            scales.push_back(scale);
        } else if (!argument.empty() && argument[0] == '-') {
            std::fprintf(stderr, "usage: panel-sheet [-o folder] [--scale s]... [scene]...\n");
            return 2;
        } else if (argument == "root") {
            for (const auto& scene : kestrovan::PanelScenes::names()) {
                if (scene.starts_with("root-") || scene.starts_with("battle-")) {
                    scenes.push_back(scene);
                }
            }
        } else {
            scenes.push_back(argument);
        }
    }
    if (scales.empty()) {
        scales = {1, 1.25, 1.5, 2};
    }
    if (scenes.empty()) {
        scenes = kestrovan::PanelScenes::names();
        const auto& cards = kestrovan::PanelScenes::cardNames();
        scenes.insert(scenes.end(), cards.begin(), cards.end());
    }

    kestrovan::PanelScenes sheet;
    const QString out = QString::fromStdString(folder);
    if (!QDir().mkpath(out)) {
        std::fprintf(stderr, "panel-sheet: cannot make %s\n", folder.c_str());
        return 1;
    }
    int status = 0;
    const auto& cards = kestrovan::PanelScenes::cardNames();
    for (const auto& scene : scenes) {
        if (std::find(cards.begin(), cards.end(), scene) != cards.end()) {
            // A share card is one 1200 x 630 picture, whatever the panel's scale.
            const QString path = out + QStringLiteral("/%1.png").arg(QString::fromStdString(scene));
            if (!sheet.card(scene).save(path)) {
                std::fprintf(stderr, "panel-sheet: no picture for %s\n", scene.c_str());
                status = 1;
                continue;
            }
            std::printf("%s\n", path.toStdString().c_str());
            continue;
        }
        for (double scale : scales) {
            const kestrovan::PanelGrab grab = sheet.grab(scene, scale);
            for (const auto& warning : grab.warnings) {
                std::fprintf(stderr, "%s@%g: %s\n", scene.c_str(), scale, warning.toStdString().c_str());
                status = 1;
            }
            const QString path = out + QStringLiteral("/%1@%2.png").arg(QString::fromStdString(scene)).arg(scale);
            if (grab.image.isNull() || !grab.image.save(path)) {
                std::fprintf(stderr, "panel-sheet: no picture for %s@%g\n", scene.c_str(), scale);
                status = 1;
                continue;
            }
            std::printf("%s\n", path.toStdString().c_str());
        }
    }
    return status;
}
