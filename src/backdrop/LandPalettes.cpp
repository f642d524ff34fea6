/*
 * Turns JSON text into checked land palettes and mixes them by sky weights. Reading is all or
 * nothing: the helpers check through require, which throws Refused, and read turns that into an
 * empty optional. An outdoor entry holds only its own members and takes the rest from the sky
 * palette of the same key, while a fixed entry is complete in itself. Blending fetches one palette
 * per live weight and combines them member by member, relying on the shapes that were checked
 * during reading.
 */
#include "backdrop/LandPalettes.h"

#include "base/AtomicFile.h"
#include "base/Fatal.h"
#include "base/JsonCodec.h"
#include "base/Resources.h"

#include <cstdio>
#include <set>
#include <string>

namespace kestrovan {

namespace {

// Raised for any deviation; the reader turns it into "no palettes".
struct Refused {};

// Leaves the whole parse at the first failed check, so the code after a call can rely on its
// condition.
void require(bool condition) {
    if (!condition) {
        throw Refused{};
    }
}

// The value is an object whose member names are exactly `names`.
void requireMembers(const Json& value, const std::set<std::string>& names) {
    // Names within an object are unique, so equal sizes plus every name being expected rule out
    // both missing and extra members.
    require(value.is_object() && value.size() == names.size());
    for (const auto& [name, member] : value.items()) {
        require(names.contains(name));
    }
}

// What an outdoor entry has to spell out itself. All of these but "extra" replace the inherited
// sky members in outdoorPalette, so a name added here must be added to the list there too.
const std::set<std::string>& ownMembers() {
    static const std::set<std::string> names{"ridge", "tower", "edge", "haze", "ground", "extra"};
    return names;
}

// The members of a complete sky palette. "extra" is not among them, because callers take it out
// before they decode.
const std::set<std::string>& fullMembers() {
    static const std::set<std::string> names{"sky",   "ridge",     "tower", "edge",   "runes", "runeAlpha",
                                             "motes", "starAlpha", "haze",  "ground", "tint"};
    return names;
}

std::set<std::string> namesOf(auto&& range) {
    std::set<std::string> names;
    for (const auto& item : range) {
        names.insert(std::string(item));
    }
    return names;
}

// Both kinds of decoding error become Refused, the one type that read catches.
SkyPalette decodePalette(const Json& object) {
    requireMembers(object, fullMembers());
    try {
        return SkyPalette::decode(object);
    } catch (const SkyPaletteError&) {
        throw Refused{};
    } catch (const JsonError&) {
        throw Refused{};
    }
}

// Capital letters are refused before the parser sees the text, so "#FFAA00" fails even if
// RGBA::parse would take it.
bool isColorText(const Json& value) {
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    for (char c : text) {
        if (c >= 'A' && c <= 'Z') {
            return false;
        }
    }
    return RGBA::parse(text).has_value();
}

// Lets the declared table drive two passes: the first collects the exact slot names the land must
// have, the second checks and decodes each slot. For the forest the object must hold canopyLit,
// cap and flies and nothing else.
std::map<std::string, LandPalette::Slot, std::less<>> extras(const Json& value, Land land) {
    std::set<std::string> names;
    for (const auto& slot : LandPalettes::declared) {
        if (slot.land == land) {
            names.insert(std::string(slot.slot));
        }
    }
    requireMembers(value, names);
    std::map<std::string, LandPalette::Slot, std::less<>> slots;
    for (const auto& declared : LandPalettes::declared) {
        if (declared.land != land) {
            continue;
        }
        const Json& object = value.at(std::string(declared.slot));
        // An alpha is required where the table declares one and refused where it does not, so
        // "cap" with an alpha fails just as "flies" without one does.
        requireMembers(object,
                       declared.alpha ? std::set<std::string>{"colors", "alpha"} : std::set<std::string>{"colors"});
        const Json& colors = object.at("colors");
        // The count must match exactly. The beach's "lamp" declares 0 colours, so it still needs a
        // "colors" member, but an empty array.
        require(colors.is_array() && colors.size() == declared.colors);
        LandPalette::Slot slot;
        for (const Json& color : colors) {
            require(isColorText(color));
            // The check above has already parsed this text, so the optional holds a value here.
            slot.colors.push_back(*RGBA::parse(color.get_ref<const std::string&>()));
        }
        if (declared.alpha) {
            const Json& alpha = object.at("alpha");
            require(alpha.is_number());
            const double number = alpha.get<double>();
            require(number >= 0 && number <= 1);
            slot.alpha = number;
        }
        slots.emplace(std::string(declared.slot), std::move(slot));
    }
    return slots;
}

// Works on a copy without "extra", because decodePalette accepts exactly the full member set and
// would refuse the additional name.
LandPalette fixedPalette(const Json& value, Land land) {
    std::set<std::string> names = fullMembers();
    names.insert("extra");
    requireMembers(value, names);
    Json rest = value;
    rest.erase("extra");
    return {decodePalette(rest), extras(value.at("extra"), land)};
}

// Lays the entry's five own members over the encoded sky palette, so sky, runes, runeAlpha, motes,
// starAlpha and tint stay inherited. Decoding the merged object puts the replaced members through
// the same checks as those of a fixed palette.
LandPalette outdoorPalette(const Json& entry, const SkyPalette& inheriting, Land land) {
    requireMembers(entry, ownMembers());
    Json merged = inheriting.encode();
    for (const char* member : {"ridge", "tower", "edge", "haze", "ground"}) {
        merged[member] = entry.at(member);
    }
    return {decodePalette(merged), extras(entry.at("extra"), land)};
}

LandPalettes parse(const Json& document, const SkyPalettes& sky) {
    requireMembers(document, {"version", "lands"});
    const Json& version = document.at("version");
    require(version.is_number());
    // Both 1 and 1.0 pass. Integers are compared in the signedness they were stored with, so no
    // conversion can change the value before the test.
    if (version.is_number_float()) {
        require(version.get<double>() == 1.0);
    } else {
        require(version.is_number_unsigned() ? version.get<std::uint64_t>() == 1 : version.get<std::int64_t>() == 1);
    }

    // The ruins draw with the plain sky palettes, so they have no entry in the document, and one
    // that is present is refused.
    std::set<std::string> landNames;
    for (Land land : allCases<Land>()) {
        if (land != Land::ruins) {
            landNames.insert(std::string(rawValue(land)));
        }
    }
    const Json& lands = document.at("lands");
    requireMembers(lands, landNames);

    LandPalettes palettes;
    palettes.sky = sky;
    for (Land land : allCases<Land>()) {
        if (land == Land::ruins) {
            continue;
        }
        const Json& value = lands.at(std::string(rawValue(land)));
        // The dungeon looks the same at every hour: it has a single "fixed" member, and a "keys"
        // member beside it is refused.
        if (land == Land::dungeon) {
            requireMembers(value, {"fixed"});
            palettes.fixed.emplace(land, fixedPalette(value.at("fixed"), land));
            continue;
        }
        requireMembers(value, {"keys"});
        const Json& keys = value.at("keys");
        std::set<std::string> keyNames;
        for (SkyKey key : allSkyKeys) {
            keyNames.insert(std::string(rawValue(key)));
        }
        // Requiring all sky keys here is what lets palette() find an entry for any key later.
        requireMembers(keys, keyNames);
        auto& perKey = palettes.keys[land];
        for (SkyKey key : allSkyKeys) {
            perKey.emplace(key, outdoorPalette(keys.at(std::string(rawValue(key))), sky[key], land));
        }
    }
    return palettes;
}

// Ends the program, since asking for an undeclared slot is a mistake in the calling code and not
// in the data. As it does not return, callers may use their iterator or index right after the
// check.
[[noreturn]] void missingSlot(std::string_view slot) {
    fatal("land palette has no slot " + std::string(slot));
}

// Mixes colour lists index by index. The first palette sets the length: a shorter list in a later
// palette stops the program, and surplus colours of a longer one are ignored. The list of palettes
// must not be empty, because its front is read at once.
std::vector<RGBA> mixLists(const std::vector<std::pair<const LandPalette*, double>>& listed,
                           const std::vector<RGBA>& (*select)(const LandPalette&)) {
    std::vector<RGBA> result;
    const std::vector<RGBA>& shape = select(*listed.front().first);
    std::vector<std::pair<RGBA, double>> colors;
    for (std::size_t i = 0; i < shape.size(); ++i) {
        colors.clear();
        for (const auto& [palette, weight] : listed) {
            const std::vector<RGBA>& list = select(*palette);
            if (i >= list.size()) {
                missingSlot("colour index");
            }
            colors.emplace_back(list[i], weight);
        }
        result.push_back(LandPalettes::mix(colors));
    }
    return result;
}

}  // namespace

const std::vector<RGBA>& LandPalette::colors(std::string_view slot) const {
    const auto found = extra.find(slot);
    if (found == extra.end()) {
        missingSlot(slot);
    }
    return found->second.colors;
}

RGBA LandPalette::color(std::string_view slot, std::size_t index) const {
    const std::vector<RGBA>& list = colors(slot);
    if (index >= list.size()) {
        missingSlot(slot);
    }
    return list[index];
}

double LandPalette::alpha(std::string_view slot) const {
    const auto found = extra.find(slot);
    if (found == extra.end()) {
        missingSlot(slot);
    }
    return found->second.alpha.value_or(1.0);
}

std::optional<LandPalettes> LandPalettes::read(std::string_view data, const SkyPalettes& sky) {
    // With exceptions turned off, malformed JSON comes back as a discarded value instead of being
    // thrown past the catch below.
    const Json document = Json::parse(data, nullptr, false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    try {
        return parse(document, sky);
    } catch (const Refused&) {
        return std::nullopt;
    }
}

std::optional<LandPalettes> LandPalettes::load(const std::optional<SkyPalettes>& sky,
                                               const std::optional<std::filesystem::path>& path,
                                               const std::function<void(std::string_view)>& log) {
    std::optional<LandPalettes> palettes;
    std::string bytes;
    // A true result from readFileLimited counts as failure. The tests before it keep an absent sky
    // or path from being dereferenced.
    if (sky && path && !readFileLimited(*path, maxFileBytes, bytes)) {
        palettes = read(bytes, *sky);
    }
    if (!palettes) {
        log("backdrops.json missing or refused: every land falls back to the ruins");
    }
    return palettes;
}

std::optional<std::filesystem::path> LandPalettes::bundledPath() {
    return resourceFile(std::filesystem::path("Art") / "backdrops.json");
}

const std::optional<LandPalettes>& LandPalettes::bundled() {
    // The static is set once, so a failed load is remembered too: the file is not tried again and
    // the message is not repeated.
    static const std::optional<LandPalettes> palettes =
        load(SkyPalettes::bundled(), bundledPath(),
             [](std::string_view line) { std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data()); });
    return palettes;
}

LandPalette LandPalettes::palette(Land land, SkyKey key) const {
    if (land == Land::ruins) {
        return {sky[key], {}};
    }
    // Fixed lands are looked up before the keyed ones, so the key has no effect on them. A land
    // found in neither map stops the program.
    if (const auto found = fixed.find(land); found != fixed.end()) {
        return found->second;
    }
    const auto perLand = keys.find(land);
    if (perLand == keys.end() || !perLand->second.contains(key)) {
        fatal("land palettes lack " + std::string(rawValue(land)));
    }
    return perLand->second.at(key);
}

RGBA LandPalettes::mix(std::span<const std::pair<RGBA, double>> colors) {
    double r = 0;
    double g = 0;
    double b = 0;
    for (const auto& [color, weight] : colors) {
        r += color.r * weight;
        g += color.g * weight;
        b += color.b * weight;
    }
    return RGBA(roundToByte(r), roundToByte(g), roundToByte(b), 255);
}

// Handles the cases that need no mixing first: a fixed land, no live weight, and a single live
// key, whose palette is returned as it is whatever its weight. The ruins pass through here as
// well, mixing plain sky palettes.
LandPalette LandPalettes::blend(Land land, const SkyWeights& weights) const {
    if (const auto found = fixed.find(land); found != fixed.end()) {
        return found->second;
    }
    const auto live = weights.live();
    if (live.empty()) {
        return palette(land, SkyKey::night);
    }
    if (live.size() == 1) {
        return palette(land, live.front().key);
    }

    // palette() returns by value, so the copies are kept here while listed points at them. The
    // pointers are taken only after the last push_back, and the vector must not grow after that.
    std::vector<LandPalette> palettes;
    palettes.reserve(live.size());
    for (const auto& [key, weight] : live) {
        palettes.push_back(palette(land, key));
    }
    std::vector<std::pair<const LandPalette*, double>> listed;
    listed.reserve(live.size());
    for (std::size_t i = 0; i < live.size(); ++i) {
        listed.emplace_back(&palettes[i], live[i].weight);
    }
    // The selectors capture nothing and so convert to plain function pointers; the same holds for
    // sum below.
    const auto mixOne = [&](RGBA (*select)(const LandPalette&)) {
        std::vector<std::pair<RGBA, double>> colors;
        colors.reserve(listed.size());
        for (const auto& [palette, weight] : listed) {
            colors.emplace_back(select(*palette), weight);
        }
        return mix(colors);
    };
    // Numbers are summed without rounding or clamping, so they stay in range only as long as the
    // weights add up to 1.
    const auto sum = [&](double (*select)(const LandPalette&)) {
        double total = 0;
        for (const auto& [palette, weight] : listed) {
            total += select(*palette) * weight;
        }
        return total;
    };

    // Each member is mixed by its own statement. One added to the sky palette needs a line here,
    // or the blend keeps its default value.
    LandPalette result;
    SkyPalette& base = result.base;
    base.sky = mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.sky; });
    base.ridge = mixOne([](const LandPalette& p) { return p.base.ridge; });
    base.tower = mixOne([](const LandPalette& p) { return p.base.tower; });
    base.edge = mixOne([](const LandPalette& p) { return p.base.edge; });
    base.runes = mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.runes; });
    base.runeAlpha = sum([](const LandPalette& p) { return p.base.runeAlpha; });
    base.motes = mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.motes; });
    base.starAlpha = sum([](const LandPalette& p) { return p.base.starAlpha; });
    base.haze.rgb = mixOne([](const LandPalette& p) { return p.base.haze.rgb; });
    base.haze.alpha = sum([](const LandPalette& p) { return p.base.haze.alpha; });
    base.ground.top =
        mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.ground.top; });
    base.ground.mid =
        mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.ground.mid; });
    base.ground.low = mixOne([](const LandPalette& p) { return p.base.ground.low; });
    base.ground.grass =
        mixLists(listed, [](const LandPalette& p) -> const std::vector<RGBA>& { return p.base.ground.grass; });
    base.ground.stone = mixOne([](const LandPalette& p) { return p.base.ground.stone; });
    base.tint.color = mixOne([](const LandPalette& p) { return p.base.tint.color; });
    base.tint.amount = sum([](const LandPalette& p) { return p.base.tint.amount; });

    // The first palette's slots serve as the pattern for all. Palettes that were read have equal
    // slots for every key of a land, and a difference would stop the program in color() or
    // alpha(). For the ruins the map is empty and nothing is added.
    for (const auto& [name, firstSlot] : palettes.front().extra) {
        LandPalette::Slot slot;
        std::vector<std::pair<RGBA, double>> colors;
        for (std::size_t i = 0; i < firstSlot.colors.size(); ++i) {
            colors.clear();
            for (const auto& [palette, weight] : listed) {
                colors.emplace_back(palette->color(name, i), weight);
            }
            slot.colors.push_back(mix(colors));
        }
        // Only slots that carry an alpha get one in the result; the others stay without and keep
        // counting as 1.
        if (firstSlot.alpha) {
            double alpha = 0;
            for (const auto& [palette, weight] : listed) {
                alpha += palette->alpha(name) * weight;
            }
            slot.alpha = alpha;
        }
        result.extra.emplace(name, std::move(slot));
    }
    return result;
}

}  // namespace kestrovan
