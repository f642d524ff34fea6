#pragma once

// The program's headless check of its own resources ("--self-check"): text
// catalogs, art, fonts, the hero re-bake time, the sky, time-zone and land
// tables, and the edition's release checks. Every check runs whatever the
// earlier ones gave; diagnostics go to `err`, one line each, and the verdict
// "ok" or "fail" to `out`.
//
// The parts that live above this room (the panel's fonts and the art files it
// needs, the edition's catalog and release checks) come in as hooks, so that
// the program hands in the real ones and tests hand in their own.

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace kestrovan {

struct SelfCheckHooks {
    // The resource root the program reads (catalogs/, Art/, zones.json and the
    // edition's bundle folder).
    std::filesystem::path resources;
    // The whole command line, program path first.
    std::vector<std::string> arguments;

    // True when the panel's two faces are registered and found.
    std::function<bool()> fontsAvailable;
    // The art files the panel crops, in the order their lines are written.
    std::vector<std::string> requiredArtFiles;
    // True when the edition's catalog in `bundle` holds its settings section text.
    std::function<bool(const std::filesystem::path& bundle)> editionCatalogPresent;
    // The failure texts of the edition's release checks for these arguments.
    std::function<std::vector<std::string>(const std::vector<std::string>& arguments)> editionFailures;

    // Seconds of one hero re-bake over a fresh art library; by default the
    // battle scene's own measure for the mage.
    std::function<double(const std::filesystem::path& artFolder)> measureRebake;
    // The re-bake passes below this many seconds.
    double rebakeLimitSeconds = 0.03;
};

// The edition's resource folder inside the resource root.
inline constexpr const char* editionBundleName = "Kestrovan_KestrovanDirect.bundle";
// The label that starts each line of an edition release check's failure.
inline constexpr const char* editionCheckLabel = "edition";

// Runs every check; returns the exit status (0 for "ok", 1 for "fail").
int runSelfCheck(const SelfCheckHooks& hooks, std::ostream& err, std::ostream& out);

// The battle scene's re-bake time for the mage over a fresh library of `artFolder`.
double measureMageRebake(const std::filesystem::path& artFolder);

}  // namespace kestrovan
