/*
 * Turns sky.json into checked palettes, writes a palette back as JSON, and mixes the palettes'
 * tints into one factor per colour channel. A palette is read in two steps: readTypes() settles
 * the JSON types, then decode() passes the raw values through a Checker. Both steps report trouble
 * by throwing, and SkyPalettes::read() turns those exceptions into an empty result, so callers of
 * read(), load() and bundled() get either a complete set of palettes or none. The night palette is
 * built in code and goes through neither step.
 */
#include "sky/SkyPalette.h"

#include "base/AtomicFile.h"
#include "base/Fatal.h"
#include "base/JsonCodec.h"
#include "base/Resources.h"

#include <fmt/format.h>

#include <string>

namespace kestrovan {

namespace {

// A palette object as its JSON types give it, before the values are checked.
struct RawPalette {
    std::vector<std::string> sky;
    std::string ridge;
    std::string tower;
    std::string edge;
    std::vector<std::string> runes;
    double runeAlpha = 0;
    std::vector<std::string> motes;
    double starAlpha = 0;
    // Held as wide integers so that an out-of-range value such as 256 is still visible when
    // decode() checks it.
    std::vector<std::int64_t> hazeRgb;
    double hazeAlpha = 0;
    std::vector<std::string> groundTop;
    std::vector<std::string> groundMid;
    std::string groundLow;
    std::vector<std::string> groundGrass;
    std::string groundStone;
    std::string tintColor;
    double tintAmount = 0;
};

std::vector<std::string> readStrings(const Json& value) {
    return readArray<std::string>(value, "strings", readString);
}

const Json& objectMember(const Json& object, std::string_view key) {
    const Json& member = requiredMember(object, key);
    if (!member.is_object()) {
        throw JsonError("\"" + std::string(key) + "\" is not an object");
    }
    return member;
}

// Runs before the value checks, so a missing member or a wrong type is reported ahead of a bad
// colour or number elsewhere in the same palette. Members that the format does not know are
// ignored.
RawPalette readTypes(const Json& object) {
    if (!object.is_object()) {
        throw JsonError("a palette is not an object");
    }
    RawPalette raw;
    raw.sky = readStrings(requiredMember(object, "sky"));
    raw.ridge = readString(requiredMember(object, "ridge"));
    raw.tower = readString(requiredMember(object, "tower"));
    raw.edge = readString(requiredMember(object, "edge"));
    raw.runes = readStrings(requiredMember(object, "runes"));
    raw.runeAlpha = readDouble(requiredMember(object, "runeAlpha"));
    raw.motes = readStrings(requiredMember(object, "motes"));
    raw.starAlpha = readDouble(requiredMember(object, "starAlpha"));
    const Json& haze = objectMember(object, "haze");
    raw.hazeRgb = readArray<std::int64_t>(requiredMember(haze, "rgb"), "integers", readInt64);
    raw.hazeAlpha = readDouble(requiredMember(haze, "alpha"));
    const Json& ground = objectMember(object, "ground");
    raw.groundTop = readStrings(requiredMember(ground, "top"));
    raw.groundMid = readStrings(requiredMember(ground, "mid"));
    raw.groundLow = readString(requiredMember(ground, "low"));
    raw.groundGrass = readStrings(requiredMember(ground, "grass"));
    raw.groundStone = readString(requiredMember(ground, "stone"));
    const Json& tint = objectMember(object, "tint");
    raw.tintColor = readString(requiredMember(tint, "color"));
    raw.tintAmount = readDouble(requiredMember(tint, "amount"));
    return raw;
}

// Shortest text that reads back as the same double; a whole number keeps a
// trailing ".0".
std::string numberText(double value) {
    std::string text = fmt::format("{}", value);
    // A point or an exponent already marks the text as a floating-point number, and the letters n
    // and i catch "nan" and "inf", which must not become "nan.0". A bare "2" turns into "2.0".
    if (text.find_first_of(".eEni") == std::string::npos) {
        text += ".0";
    }
    return text;
}

// Lower-case digits are required here, because Checker::color() refuses upper-case ones when the
// text is read back. The alpha channel is not written.
std::string colorText(RGBA color) {
    return fmt::format("#{:02x}{:02x}{:02x}", color.r, color.g, color.b);
}

// Applies the value rules of the format and throws SkyPaletteError, tagged with the palette's
// place in the document, at the first value that breaks one. It keeps only a reference to that
// path, so the string must outlive the checker; in decode() the path is a parameter and does.
class Checker {
public:
    explicit Checker(const std::string& codingPath) : path_(codingPath) {}

    RGBA color(const std::string& text) const {
        bool lowerCase = true;
        for (char c : text) {
            // A single capital letter anywhere refuses the text before it is parsed, so "#A0B0C0"
            // fails while "#a0b0c0" goes on to RGBA::parse(). This leaves one accepted spelling
            // per colour.
            lowerCase = lowerCase && !(c >= 'A' && c <= 'Z');
        }
        const auto parsed = lowerCase ? RGBA::parse(text) : std::nullopt;
        if (!parsed) {
            fail("bad color " + text);
        }
        // Reached only with a value, since fail() does not return.
        return *parsed;
    }

    std::vector<RGBA> colors(const std::vector<std::string>& texts, std::size_t count) const {
        // The count is checked before the texts, so a list of the wrong length is reported as such
        // even when it also holds a bad colour.
        if (texts.size() != count) {
            fail(fmt::format("expected {} colors", count));
        }
        std::vector<RGBA> result;
        result.reserve(count);
        for (const std::string& text : texts) {
            result.push_back(color(text));
        }
        return result;
    }

    double unit(double value) const {
        // The negated test also refuses not-a-number, for which both comparisons are false.
        if (!(value >= 0 && value <= 1)) {
            fail(numberText(value) + " not in 0...1");
        }
        return value;
    }

    [[noreturn]] void fail(const std::string& message) const { throw SkyPaletteError(path_, message); }

private:
    const std::string& path_;
};

// These literals bypass the Checker, so the list lengths have to be kept by hand at what decode()
// demands: 4 sky colours, 2 runes, 3 motes, and 2 each for top, mid and grass.
SkyPalette buildNight() {
    const auto hex = [](const char* text) { return RGBA::hex(text); };
    SkyPalette night;
    night.sky = {hex("#000000"), hex("#000000"), hex("#000000"), hex("#000000")};
    night.ridge = hex("#100d22");
    night.tower = hex("#17132e");
    night.edge = hex("#1f1a3c");
    night.runes = {hex("#2a5878"), hex("#4a3a86")};
    night.runeAlpha = 1.0;
    night.motes = {hex("#1f2a50"), hex("#2a2058"), hex("#183448")};
    night.starAlpha = 1.0;
    night.haze = {RGBA(40, 24, 70, 255), 0.35};
    night.ground.top = {hex("#3a2c3e"), hex("#2a2032")};
    night.ground.mid = {hex("#21192a"), hex("#1a1422")};
    night.ground.low = hex("#100c16");
    night.ground.grass = {hex("#1f3a2c"), hex("#2c5038")};
    night.ground.stone = hex("#4a3c56");
    night.tint = {hex("#7a94ff"), 0.12};
    return night;
}

// Throws JsonError for a fault in the document's frame and lets the errors of SkyPalette::decode()
// pass through. Palettes are decoded before the version, the stops and the number of keys are
// judged, so a bad palette is the first to be reported.
SkyPalettes parseFile(const Json& document) {
    if (!document.is_object()) {
        throw JsonError("sky.json is not an object");
    }
    const std::int64_t version = readInt64(requiredMember(document, "version"));
    const auto stops = readArray<double>(requiredMember(document, "skyStops"), "numbers", readDouble);
    const Json& keys = objectMember(document, "keys");
    SkyPalettes palettes;
    for (const auto& [name, object] : keys.items()) {
        const auto key = skyKeyFromRaw(name);
        if (!key) {
            throw JsonError("unknown sky key " + name);
        }
        // The path names the palette's place in the document, for example "keys.dawn".
        palettes.keys[*key] = SkyPalette::decode(object, "keys." + name);
    }
    if (version != 1) {
        throw JsonError("unknown version");
    }
    // The sizes must be compared first: this form of std::equal takes its length from `stops` and
    // would run past the end of skyStops if the file listed more. The values must match exactly,
    // without tolerance.
    if (stops.size() != SkyPalette::skyStops.size() ||
        !std::equal(stops.begin(), stops.end(), SkyPalette::skyStops.begin())) {
        throw JsonError("unexpected sky stops");
    }
    // Unknown names were refused above and the map holds each key once, so an equal count proves
    // that no key is missing.
    if (palettes.keys.size() != allSkyKeys.size()) {
        throw JsonError("missing sky keys");
    }
    return palettes;
}

}  // namespace

const SkyPalette& SkyPalette::night() {
    static const SkyPalette palette = buildNight();
    return palette;
}

SkyPalette SkyPalette::decode(const Json& object, const std::string& codingPath) {
    const RawPalette raw = readTypes(object);
    const Checker check(codingPath);
    if (raw.hazeRgb.size() != 3) {
        check.fail("bad haze rgb");
    }
    // The range must be checked before the casts to 8 bits below, where 256 would silently wrap to
    // 0.
    for (std::int64_t channel : raw.hazeRgb) {
        if (channel < 0 || channel > 255) {
            check.fail("bad haze rgb");
        }
    }

    SkyPalette palette;
    palette.sky = check.colors(raw.sky, 4);
    palette.ridge = check.color(raw.ridge);
    palette.tower = check.color(raw.tower);
    palette.edge = check.color(raw.edge);
    palette.runes = check.colors(raw.runes, 2);
    palette.runeAlpha = check.unit(raw.runeAlpha);
    palette.motes = check.colors(raw.motes, 3);
    palette.starAlpha = check.unit(raw.starAlpha);
    palette.haze.rgb = RGBA(static_cast<std::uint8_t>(raw.hazeRgb[0]), static_cast<std::uint8_t>(raw.hazeRgb[1]),
                            static_cast<std::uint8_t>(raw.hazeRgb[2]), 255);
    palette.haze.alpha = check.unit(raw.hazeAlpha);
    palette.ground.top = check.colors(raw.groundTop, 2);
    palette.ground.mid = check.colors(raw.groundMid, 2);
    palette.ground.low = check.color(raw.groundLow);
    palette.ground.grass = check.colors(raw.groundGrass, 2);
    palette.ground.stone = check.color(raw.groundStone);
    palette.tint.color = check.color(raw.tintColor);
    palette.tint.amount = check.unit(raw.tintAmount);
    return palette;
}

Json SkyPalette::encode() const {
    const auto colorList = [](const std::vector<RGBA>& colors) {
        return writeArray(colors, [](RGBA color) { return colorText(color); });
    };
    // In these nested braces, a list made up only of pairs that start with a string becomes a JSON
    // object, while the three haze numbers become an array. The member names must match those that
    // readTypes() asks for.
    return Json{
        {"sky", colorList(sky)},
        {"ridge", colorText(ridge)},
        {"tower", colorText(tower)},
        {"edge", colorText(edge)},
        {"runes", colorList(runes)},
        {"runeAlpha", runeAlpha},
        {"motes", colorList(motes)},
        {"starAlpha", starAlpha},
        {"haze", {{"rgb", {haze.rgb.r, haze.rgb.g, haze.rgb.b}}, {"alpha", haze.alpha}}},
        {"ground",
         {{"top", colorList(ground.top)},
          {"mid", colorList(ground.mid)},
          {"low", colorText(ground.low)},
          {"grass", colorList(ground.grass)},
          {"stone", colorText(ground.stone)}}},
        {"tint", {{"color", colorText(tint.color)}, {"amount", tint.amount}}},
    };
}

std::optional<SkyPalettes> SkyPalettes::read(std::string_view data) {
    // With exceptions switched off, malformed text gives a discarded value instead of a throw, and
    // is caught by the next test.
    const Json document = Json::parse(data, nullptr, false);
    if (document.is_discarded()) {
        return std::nullopt;
    }
    // Only the two format errors count as a refused file; other exceptions, such as running out of
    // memory, still reach the caller.
    try {
        return parseFile(document);
    } catch (const JsonError&) {
        return std::nullopt;
    } catch (const SkyPaletteError&) {
        return std::nullopt;
    }
}

std::optional<SkyPalettes> SkyPalettes::load(const std::filesystem::path& path) {
    std::string bytes;
    // A result that tests true means the read failed, and `bytes` is not used then.
    if (readFileLimited(path, maxFileBytes, bytes)) {
        return std::nullopt;
    }
    return read(bytes);
}

std::optional<std::filesystem::path> SkyPalettes::bundledPath() {
    return resourceFile(std::filesystem::path("Art") / "sky.json");
}

const std::optional<SkyPalettes>& SkyPalettes::bundled() {
    // The outcome is kept for the life of the program, failure included: if the first call finds
    // no usable file, later calls return the same empty result without looking again.
    static const std::optional<SkyPalettes> palettes = [] {
        const auto path = bundledPath();
        return path ? load(*path) : std::nullopt;
    }();
    return palettes;
}

// The reference points into the map and lives only as long as the palettes do. A set filled by
// other means than read() may lack a key, and that is treated as a fatal error instead of falling
// back to some default.
const SkyPalette& SkyPalettes::operator[](SkyKey key) const {
    const auto found = keys.find(key);
    if (found == keys.end()) {
        fatal("sky palettes lack the key " + std::string(rawValue(key)));
    }
    return found->second;
}

SkyTint SkyTint::blend(const SkyWeights& weights, const SkyPalettes& palettes) {
    // The default tint is 1 in each channel, so the sum has to start from explicit zeros.
    SkyTint tint{0, 0, 0};
    for (const SkyWeights::Live& pair : weights.live()) {
        const double weight = pair.weight;
        const SkyPalette::Tint& source = palettes[pair.key].tint;
        // Moves the channel from 1 towards the tint colour by `amount`, then scales by the weight.
        // For the night tint #7a94ff at 0.12 and weight 1, red is 1 − 0.12 × (1 − 122/255), about
        // 0.937, while blue stays at 1.
        const auto factor = [&](std::uint8_t channel) { return weight * (1 - source.amount * (1 - channel / 255.0)); };
        tint.r += factor(source.color.r);
        tint.g += factor(source.color.g);
        tint.b += factor(source.color.b);
    }
    return tint;
}

}  // namespace kestrovan
