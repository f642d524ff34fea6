/*
 * Holds the colour tables as function-local statics, each filled on its first call and handed out
 * by reference, except the default outline, which is returned by value. The named ramps are the
 * source for the material letters, and those, together with the flat and effect tables, are the
 * source for the set of accepted characters. A change to one of these sources therefore reaches
 * the derived tables by itself, while the glow and outline tables are separate lists that have to
 * be kept in step by hand.
 */
#include "hibit/Ramps.h"

#include <cctype>

namespace kestrovan {

// Each entry needs exactly six valid literals, or the first call stops the program. Some shades
// are repeated as plain copies: U equals D and T equals Y, so editing one leaves the other as it
// was. DL and ZL hold D and Z moved one place darker, with index 0 doubled, index 4 dropped and
// index 5 kept; the first shades of DL are thus D's 0, 0, 1, 2, 3.
const std::map<std::string, Ramp>& Ramps::named() {
    static const std::map<std::string, Ramp> table{
        {"S", Ramp{"#fff0e0", "#ffd2ac", "#f2a679", "#c97657", "#8c4a3d", "#4c2229"}},
        {"A", Ramp{"#ffffff", "#e7f0fa", "#cfe0f4", "#93abcc", "#5a739c", "#1f2c4b"}},
        {"G", Ramp{"#ffffff", "#dde3f3", "#a9b2d1", "#737ca3", "#4b5078", "#2a2b4a"}},
        {"R", Ramp{"#ffc7d8", "#ff7fa4", "#ee4677", "#b62b66", "#781c50", "#451038"}},
        {"O", Ramp{"#ffe3ec", "#ffb6cc", "#ff8fb6", "#db6295", "#993d73", "#48173f"}},
        {"Y", Ramp{"#fff8cc", "#ffe17d", "#f7ba43", "#cf8629", "#8f531c", "#45240a"}},
        {"D", Ramp{"#f2c38f", "#d3945c", "#ab6a3d", "#7d472a", "#52301e", "#2e1a12"}},
        {"B", Ramp{"#a596c4", "#76699c", "#564a7a", "#3d335c", "#282140", "#17122a"}},
        {"Z", Ramp{"#e2a6cc", "#b06e9e", "#86497a", "#62305c", "#421f40", "#261226"}},
        {"C", Ramp{"#e4fdff", "#98efff", "#45d2f0", "#2399c6", "#196190", "#0d3056"}},
        {"N", Ramp{"#c3cbff", "#8790ea", "#6164c8", "#45449e", "#2e2c72", "#1a1844"}},
        {"W", Ramp{"#ffffff", "#f1ece2", "#e5d8c6", "#bfab95", "#887465", "#37292d"}},
        {"V", Ramp{"#f4e9ff", "#d1b5ff", "#ab8af4", "#7e61d2", "#53409b", "#2c2256"}},
        {"U", Ramp{"#f2c38f", "#d3945c", "#ab6a3d", "#7d472a", "#52301e", "#2e1a12"}},
        {"T", Ramp{"#fff8cc", "#ffe17d", "#f7ba43", "#cf8629", "#8f531c", "#45240a"}},
        {"M", Ramp{"#dcffee", "#8ef9cd", "#3ee2aa", "#28af81", "#1d7758", "#023726"}},
        {"L", Ramp{"#ffe9b8", "#ffae6e", "#ec6f45", "#bb4038", "#7d2238", "#43122a"}},
        {"J", Ramp{"#eeffbe", "#a6ec84", "#4ec46e", "#23916a", "#1a5c66", "#113043"}},
        {"RH", Ramp{"#fff0c8", "#ffb070", "#ff6a4a", "#e0283a", "#9a1430", "#56081e"}},
        {"RB", Ramp{"#fbffc4", "#e4f45c", "#b4cc2c", "#7c942a", "#4a5a2a", "#22281e"}},
        {"GH", Ramp{"#fbe6fd", "#da95e0", "#c360cc", "#9c2ea7", "#6b0a74", "#45124a"}},
        {"ZL", Ramp{"#e2a6cc", "#e2a6cc", "#b06e9e", "#86497a", "#62305c", "#261226"}},
        {"ZH", Ramp{"#ffb0a0", "#d0607a", "#a03a5a", "#742448", "#4a1430", "#2a0818"}},
        {"RT", Ramp{"#d4eaea", "#a2cac7", "#73a096", "#4d7267", "#30493f", "#15231c"}},
        {"BN", Ramp{"#ecf6df", "#cdd7ab", "#a8a875", "#7c764a", "#524a2b", "#2a2312"}},
        {"BT", Ramp{"#eac7c9", "#ce919e", "#a4637d", "#76425c", "#4e2a40", "#261321"}},
        {"GM", Ramp{"#bfd3ef", "#7ba9d8", "#3b82af", "#0c5d7f", "#003e54", "#001f29"}},
        {"RC", Ramp{"#deab87", "#c67e58", "#a4563c", "#793122", "#4d1713", "#220405"}},
        {"GB", Ramp{"#e8fdd7", "#c1e9aa", "#95c882", "#64955a", "#396138", "#142d18"}},
        {"WF", Ramp{"#e7f0f2", "#c2d1d3", "#97a9aa", "#6b7b7b", "#44504f", "#1f2525"}},
        {"MS", Ramp{"#ffcfc4", "#ff9085", "#ff4e4d", "#dc1a26", "#95000f", "#4c0003"}},
        {"SH", Ramp{"#ffe8c2", "#ffc47b", "#fe9d35", "#c07000", "#7d4600", "#3b1f00"}},
        {"OR", Ramp{"#ede5bd", "#c9c173", "#9ba03f", "#667821", "#37510f", "#0d2603"}},
        {"HP", Ramp{"#fbccdf", "#fda4e7", "#dd79d6", "#a44fab", "#6a2a78", "#31093e"}},
        {"YT", Ramp{"#fceffd", "#e4caf9", "#c2a7e5", "#8f7bb5", "#594e7c", "#25213d"}},
        {"TR", Ramp{"#c5eafd", "#72c0fe", "#3f96ea", "#2666b7", "#163a7e", "#050d39"}},
        {"CB", Ramp{"#c7fbee", "#6fdece", "#13b9b5", "#04888e", "#015a65", "#002731"}},
        {"PC", Ramp{"#f6c0b4", "#e0948a", "#c46466", "#9a3a52", "#5e1a36", "#2a0816"}},
        {"JF", Ramp{"#fff1f3", "#fdccd3", "#dea6ac", "#a7777a", "#4e3234", "#342120"}},
        {"OC", Ramp{"#dabfd5", "#bc8dcb", "#9f65cd", "#7848b5", "#432a79", "#1e1844"}},
        {"IK", Ramp{"#6e6a90", "#45405f", "#2a2642", "#19152c", "#0d0a1c", "#04030a"}},
        {"DL", Ramp{"#f2c38f", "#f2c38f", "#d3945c", "#ab6a3d", "#7d472a", "#2e1a12"}},
        {"SP", Ramp{"#c5d7ef", "#88ace5", "#5f85e1", "#4a5fbe", "#303479", "#1c1a41"}},
        {"MW", Ramp{"#feeadd", "#e5beaa", "#c29783", "#916e61", "#624941", "#2c1e1b"}},
        {"MM", Ramp{"#f2c8d8", "#e489b6", "#d74ea2", "#af2289", "#6b0559", "#390733"}},
        {"CU", Ramp{"#f2f9dc", "#bbd28c", "#87b444", "#55901d", "#265c13", "#082d0a"}},
        {"LC", Ramp{"#dffdf5", "#bef2df", "#89bfa3", "#5d8669", "#39513a", "#1c2719"}},
    };
    return table;
}

const std::map<char, Ramp>& Ramps::materials() {
    // The lambda runs once and calls named(), so that table is complete before this one is filled.
    // The ramps are copied.
    static const std::map<char, Ramp> table = [] {
        std::map<char, Ramp> letters;
        for (const auto& [name, ramp] : named()) {
            // The length of the name alone decides: "S" is entered under 'S', while "SH" is left
            // out. Adding a one-character name to the named ramps therefore also creates a
            // material letter, and its lower-case form becomes an accepted character. A new "H"
            // would clash in this way with the flat character 'h'.
            if (name.size() == 1) {
                letters.emplace(name[0], ramp);
            }
        }
        return letters;
    }();
    return table;
}

// These keys must stay apart from the effect characters and from both cases of the material
// letters, as one character in an art row can have only one meaning. The baker's lists have 128
// places, so a key also has to be ASCII.
const std::map<char, RGBA>& Ramps::flat() {
    static const std::map<char, RGBA> table{
        {'E', RGBA::hex("#1c1028")}, {'e', RGBA::hex("#ffffff")}, {'*', RGBA::hex("#ffffff")},
        {'K', RGBA::hex("#fff4b8")}, {'k', RGBA::hex("#ffc93d")}, {'X', RGBA::hex("#eafdff")},
        {'x', RGBA::hex("#33d6ff")}, {'P', RGBA::hex("#ffe0ea")}, {'p', RGBA::hex("#ff4f86")},
        {'Q', RGBA::hex("#efe4ff")}, {'q', RGBA::hex("#a98cff")}, {'F', RGBA::hex("#fff6c8")},
        {'f', RGBA::hex("#ffb13b")}, {'h', RGBA::hex("#f25a2a")},
    };
    return table;
}

// The keys are a subset of the flat ones: 'E', 'e' and '*' are left out and so have no glow. Pairs
// such as 'X' and 'x' differ in their own colour but share one glow.
const std::map<char, RGBA>& Ramps::flatGlow() {
    static const std::map<char, RGBA> table{
        {'K', RGBA::hex("#ffd84d")}, {'k', RGBA::hex("#ffb02a")}, {'X', RGBA::hex("#29e3ff")},
        {'x', RGBA::hex("#29e3ff")}, {'P', RGBA::hex("#ff3b75")}, {'p', RGBA::hex("#ff3b75")},
        {'Q', RGBA::hex("#a98cff")}, {'q', RGBA::hex("#a98cff")}, {'F', RGBA::hex("#ffb050")},
        {'f', RGBA::hex("#ff8a2a")}, {'h', RGBA::hex("#ff5a1a")},
    };
    return table;
}

// This has the same keys as the flat table. A flat character added there without an entry here
// would get the default outline instead.
const std::map<char, RGBA>& Ramps::flatOutline() {
    static const std::map<char, RGBA> table{
        {'E', RGBA::hex("#0e0816")}, {'e', RGBA::hex("#0e0816")}, {'*', RGBA::hex("#2a2b4a")},
        {'K', RGBA::hex("#6a4210")}, {'k', RGBA::hex("#6a4210")}, {'X', RGBA::hex("#0c3c5a")},
        {'x', RGBA::hex("#0c3c5a")}, {'P', RGBA::hex("#5a0f2c")}, {'p', RGBA::hex("#5a0f2c")},
        {'Q', RGBA::hex("#2a1a6e")}, {'q', RGBA::hex("#2a1a6e")}, {'F', RGBA::hex("#6a2a10")},
        {'f', RGBA::hex("#5a2010")}, {'h', RGBA::hex("#3a120a")},
    };
    return table;
}

// Digits are keys here as characters, not numbers: '1' is the character code, not index 1.
const std::map<char, RGBA>& Ramps::fx() {
    static const std::map<char, RGBA> table{
        {'1', RGBA::hex("#ffffff")}, {'2', RGBA::hex("#ffc2d6")}, {'3', RGBA::hex("#ff3b75")},
        {'4', RGBA::hex("#d4fbff")}, {'5', RGBA::hex("#29e3ff")}, {'6', RGBA::hex("#ffd84d")},
        {'7', RGBA::hex("#c9b4ff")}, {'8', RGBA::hex("#ffe1a8")}, {'9', RGBA::hex("#ff9a3a")},
        {'0', RGBA::hex("#8a6ad8")}, {'I', RGBA::hex("#e8fff0")}, {'i', RGBA::hex("#7fe8a8")},
        {'$', RGBA::hex("#f2ffb0")}, {'&', RGBA::hex("#b6cc46")}, {'~', RGBA::hex("#e2deee")},
        {':', RGBA::hex("#a49cbc")},
    };
    return table;
}

// '~' and ':' have a colour but no entry here, so they do not glow.
const std::map<char, RGBA>& Ramps::fxGlow() {
    static const std::map<char, RGBA> table{
        {'1', RGBA::hex("#ffffff")}, {'2', RGBA::hex("#ff3b75")}, {'3', RGBA::hex("#ff3b75")},
        {'4', RGBA::hex("#29e3ff")}, {'5', RGBA::hex("#29e3ff")}, {'6', RGBA::hex("#ffd84d")},
        {'7', RGBA::hex("#a98cff")}, {'8', RGBA::hex("#ffb050")}, {'9', RGBA::hex("#ff7a2a")},
        {'0', RGBA::hex("#a98cff")}, {'I', RGBA::hex("#3ad67e")}, {'i', RGBA::hex("#2a9a5c")},
        {'$', RGBA::hex("#c4e23a")}, {'&', RGBA::hex("#7e9a24")},
    };
    return table;
}

const std::set<char>& Ramps::knownKeys() {
    static const std::set<char> keys = [] {
        // The dot is put in by hand because no colour table has an entry for it.
        std::set<char> all{'.'};
        // The glow and outline tables are not read, since their keys already occur in the flat or
        // effect table. A character added only to one of those would not be accepted. The set
        // drops duplicates silently, so a clash between tables shows up only as a smaller count
        // than 1 + 14 + 16 + 2 * 18 = 67.
        for (const auto& entry : flat()) {
            all.insert(entry.first);
        }
        for (const auto& entry : fx()) {
            all.insert(entry.first);
        }
        for (const auto& entry : materials()) {
            all.insert(entry.first);
            // The cast to unsigned char comes first because tolower is undefined for negative
            // values other than EOF, and char may be signed.
            all.insert(static_cast<char>(std::tolower(static_cast<unsigned char>(entry.first))));
        }
        return all;
    }();
    return keys;
}

RGBA Ramps::defaultOutline() {
    // The literal is parsed on the first call only; later calls copy the stored colour.
    static const RGBA colour = RGBA::hex("#120a1c");
    return colour;
}

}  // namespace kestrovan
