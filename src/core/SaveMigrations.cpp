/*
 * Raises a save document to the current version by applying single steps in order, either on
 * parsed JSON in place or on text that is parsed once and written once. Only the step from version
 * 1 adds data; the later ones change just the version number. The caller passes the starting
 * version, which is not compared with the document's own "version" member.
 */
#include "core/SaveMigrations.h"

#include "base/JsonCodec.h"
#include "base/Saturating.h"
#include "core/SaveFile.h"

#include <algorithm>

namespace kestrovan::SaveMigrations {

namespace {

Json parseObject(std::string_view data) {
    // Checked on the raw text, since the parser should not meet extreme nesting: depth 256 passes,
    // 257 is refused.
    if (nestingDepth(data) > maxDepth) {
        throw Failure::malformed("save document nested too deeply");
    }
    Json document = Json::parse(data);
    if (!document.is_object()) {
        throw Failure::malformed("save document is not an object");
    }
    return document;
}

// A whole number in the member, or 0.
std::int64_t wholeNumberOrZero(const Json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number()) {
        return 0;
    }
    // A number that readInt64 rejects counts as 0, like a missing one.
    try {
        return readInt64(*found);
    } catch (const JsonError&) {
        return 0;
    }
}

}  // namespace

Failure Failure::unknownVersion(std::int64_t version) {
    return Failure(Kind::unknownVersion, version, "unknown save version " + std::to_string(version));
}

Failure Failure::malformed(const std::string& what) {
    return Failure(Kind::malformed, 0, what);
}

// One pass with a counter and no recursion. For [{"a":"]"}] the depth goes 1, 2, ignores the
// bracket inside the string, and returns to 0, so the result is 2.
int nestingDepth(std::string_view data) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : data) {
        if (inString) {
            // An escaped character never ends the string; in a pair of backslashes the second
            // clears the flag, so a quote after them does close it.
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            deepest = std::max(deepest, ++depth);
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

void addRunHistory(Json& document) {
    if (!document.is_object()) {
        throw Failure::malformed("save document is not an object");
    }
    // Both lookups finish before the first change, so a malformed document is left untouched. The
    // run that was under way counts as started: 4 rebirths give runsStarted 5.
    auto game = document.find("game");
    if (game == document.end() || !game->is_object()) {
        throw Failure::malformed("version 1 save without a game");
    }
    auto run = game->find("run");
    if (run == game->end() || !run->is_object()) {
        throw Failure::malformed("version 1 save without a run");
    }
    (*run)["decisions"] = Json::array();
    (*run)["kills"] = 0;
    (*run)["damageBySource"] = Json::object();
    (*run)["supportBySource"] = Json::object();
    (*game)["history"] = Json::array();
    (*game)["runsStarted"] = saturatingAdd(wholeNumberOrZero(*game, "rebirths"), 1);
    document["runEndDates"] = Json::object();
    document["version"] = 2;
}

std::string addRunHistory(std::string_view data) {
    Json document = parseObject(data);
    addRunHistory(document);
    return document.dump();
}

void liftOneStep(Json& document, std::int64_t version) {
    // The current version is refused too, because there is no step beyond it.
    if (version < 1 || version >= SaveFile::currentVersion) {
        throw Failure::unknownVersion(version);
    }
    if (version == 1) {
        addRunHistory(document);
        return;
    }
    // The later steps only raise the version: the fields the new version brought are absent
    // and read as their defaults.
    if (!document.is_object()) {
        throw Failure::malformed("save document is not an object");
    }
    document["version"] = version + 1;
}

void upgrade(Json& document, std::int64_t version) {
    if (version < 1) {
        throw Failure::unknownVersion(version);
    }
    // From version 5 with current version 7 this runs steps 5 and 6; at version 7 or above it runs
    // none.
    for (std::int64_t step = version; step < SaveFile::currentVersion; ++step) {
        liftOneStep(document, step);
    }
}

std::string upgrade(std::string_view data, std::int64_t version) {
    if (version < 1) {
        throw Failure::unknownVersion(version);
    }
    // Returned before parsing, so such text comes back byte for byte, even if it is not valid
    // JSON.
    if (version >= SaveFile::currentVersion) {
        return std::string(data);
    }
    Json document = parseObject(data);
    upgrade(document, version);
    return document.dump();
}

}  // namespace kestrovan::SaveMigrations
