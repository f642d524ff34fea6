/*
 * Loads the program's resources one group after another, writes what is wrong with them and folds
 * the results into one exit status. Each group has a function that returns pass or fail and goes
 * on past a single bad item where it can, so one run lists as many failures as possible. The sky
 * palettes are loaded once and shared by the table check and the backdrop check. A hook left empty
 * fails its check, except the re-bake measure, which has a default.
 */
#include "app/SelfCheck.h"

#include "backdrop/LandPalettes.h"
#include "backdrop/SkyBakes.h"
#include "core/Identifiers.h"
#include "hibit/ArtLibrary.h"
#include "scene/BattleScene.h"
#include "sky/SkyPalette.h"
#include "sky/TimeZoneTable.h"
#include "text/TextCatalog.h"
#include "text/UIText.h"

#include <fmt/format.h>

#include <cmath>
#include <ostream>
#include <system_error>

namespace kestrovan {
namespace {

// A catalog holds a key when looking it up gives anything but the key itself.
bool catalogHolds(const std::filesystem::path& folder, std::string_view table, std::string_view key) {
    const TextCatalog catalog = TextCatalog::load(folder, table, {});
    const std::string* found = catalog.find(key);
    return found && *found != key;
}

bool checkTexts(const SelfCheckHooks& hooks, std::ostream& err) {
    const std::filesystem::path catalogs = hooks.resources / "catalogs";
    const bool interfaceCatalog = catalogHolds(catalogs, "ui", UIText::Key::tabBattle);
    const bool gameCatalog = catalogHolds(catalogs, "game", "class.mage.name");
    const std::filesystem::path bundle = hooks.resources / editionBundleName;
    // With an error code `exists` does not throw; a folder that cannot be examined counts as
    // missing.
    std::error_code error;
    const bool bundlePresent = std::filesystem::exists(bundle, error);
    if (!bundlePresent) {
        err << "text: " << editionBundleName << " is missing\n";
    }
    // The edition's hook runs only once the bundle and both base catalogs are there; an unset hook
    // counts as a failure.
    const bool editionCatalog = bundlePresent && interfaceCatalog && gameCatalog && hooks.editionCatalogPresent &&
                                hooks.editionCatalogPresent(bundle);
    return interfaceCatalog && gameCatalog && bundlePresent && editionCatalog;
}

bool checkArt(const SelfCheckHooks& hooks, std::ostream& err) {
    ArtLibrary library(hooks.resources / "Art");
    const bool sound = library.checkAll();
    // The failures are kept by name, so they come out in ascending order.
    for (const auto& [name, message] : library.failures()) {
        err << "art " << name << ": " << message << "\n";
    }
    // Kept apart from `sound`: a file the library never listed is reported here, even when
    // everything it did list is fine.
    bool complete = true;
    for (const std::string& name : hooks.requiredArtFiles) {
        if (!library.files().contains(name)) {
            err << "art " << name << ": missing\n";
            complete = false;
        }
    }
    return sound && complete;
}

// Takes the best of three runs, so that one slow run on a busy machine does not fail the check.
// Runs of 31 ms, NaN and 28 ms give 28 ms, which passes the default limit of 30 ms.
bool checkRebake(const SelfCheckHooks& hooks, std::ostream& err) {
    const auto measure = hooks.measureRebake ? hooks.measureRebake : measureMageRebake;
    double best = std::nan("");
    for (int run = 0; run < 3; ++run) {
        const double seconds = measure(hooks.resources / "Art");
        // Comparisons with NaN are false, so the first real number needs the explicit test to
        // replace the initial NaN; if no run gives a number, `best` stays NaN and fails.
        if (!std::isnan(seconds) && (std::isnan(best) || seconds < best)) {
            best = seconds;
        }
    }
    // Written on success too, so the measured time can be read from any run.
    err << fmt::format("rebake mage {:.1f} ms (limit {:.0f})\n", best * 1000, hooks.rebakeLimitSeconds * 1000);
    return best < hooks.rebakeLimitSeconds;  // false for NaN
}

bool checkTables(const SelfCheckHooks& hooks, std::ostream& err, const std::optional<SkyPalettes>& sky) {
    if (!sky) {
        err << "sky palettes: missing\n";
    }
    const bool zones = TimeZoneTable::load(hooks.resources / "zones.json").has_value();
    if (!zones) {
        err << "time zone table: missing\n";
    }
    return sky && zones;
}

// Without land palettes there is nothing to bake from, so the check ends there; otherwise each
// land is tried even after one has failed.
bool checkBackdrops(const SelfCheckHooks& hooks, std::ostream& err, const std::optional<SkyPalettes>& sky) {
    const auto landPalettes =
        LandPalettes::load(sky, hooks.resources / "Art" / "backdrops.json", [](std::string_view) {});
    if (!landPalettes) {
        err << "backdrop palettes: missing or refused\n";
        return false;
    }
    bool baked = true;
    for (const Land land : allCases<Land>()) {
        if (!SkyBakes::bake(*landPalettes, land)) {
            err << "backdrop " << rawValue(land) << ": bake failed\n";
            baked = false;
        }
    }
    return baked;
}

bool checkEdition(const SelfCheckHooks& hooks, std::ostream& err) {
    if (!hooks.editionFailures) {
        err << editionCheckLabel << ": the edition's release checks are not built in\n";
        return false;
    }
    const std::vector<std::string> failures = hooks.editionFailures(hooks.arguments);
    for (const std::string& failure : failures) {
        err << editionCheckLabel << ": " << failure << "\n";
    }
    return failures.empty();
}

}  // namespace

// The library is built anew on each call, so no run of `checkRebake` can reuse what an earlier
// run's library loaded.
double measureMageRebake(const std::filesystem::path& artFolder) {
    ArtLibrary library(artFolder);
    return BattleScene::rebakeSeconds(HeroClass::mage, library);
}

int runSelfCheck(const SelfCheckHooks& hooks, std::ostream& err, std::ostream& out) {
    bool passed = checkTexts(hooks, err);
    // The check stands left of `&&` here and below: with `passed` first, an earlier failure would
    // skip it and its diagnostics.
    passed = checkArt(hooks, err) && passed;
    passed = (hooks.fontsAvailable && hooks.fontsAvailable()) && passed;
    passed = checkRebake(hooks, err) && passed;
    const std::optional<SkyPalettes> sky = SkyPalettes::load(hooks.resources / "Art" / "sky.json");
    passed = checkTables(hooks, err, sky) && passed;
    passed = checkBackdrops(hooks, err, sky) && passed;
    passed = checkEdition(hooks, err) && passed;
    out << (passed ? "ok\n" : "fail\n");
    out.flush();
    err.flush();
    return passed ? 0 : 1;
}

}  // namespace kestrovan
