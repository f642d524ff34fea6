#pragma once

// Lifts a save document written by an older version of the game to the
// current version, one version step at a time.

#include "base/JsonFwd.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace kestrovan::SaveMigrations {

class Failure : public std::runtime_error {
public:
    enum class Kind { unknownVersion, malformed };

    static Failure unknownVersion(std::int64_t version);
    static Failure malformed(const std::string& what);

    Kind kind() const { return kind_; }
    // The version found, for unknownVersion.
    std::int64_t version() const { return version_; }

private:
    Failure(Kind kind, std::int64_t version, const std::string& what)
        : std::runtime_error(what), kind_(kind), version_(version) {}
    Kind kind_;
    std::int64_t version_;
};

// Documents nested deeper than this are refused as malformed before they are parsed.
inline constexpr int maxDepth = 256;

// The document lifted from `version` to the current one: versions below 1
// throw unknownVersion, the current version and newer ones come back
// unchanged. Throws Failure (malformed) or the JSON parser's error. The
// document is parsed once and written once, however many steps it takes.
std::string upgrade(std::string_view data, std::int64_t version);

// The same on a parsed document, changed in place: what the text form gives,
// without parsing or writing anything. Throws Failure.
void upgrade(Json& document, std::int64_t version);

// One step, from `version` (1 to 6) to the next, in place. Throws Failure.
void liftOneStep(Json& document, std::int64_t version);

// Version 1 to 2: starts the run history. The document needs "game" and
// "game"."run" as objects.
std::string addRunHistory(std::string_view data);
void addRunHistory(Json& document);

// The deepest nesting of arrays and objects in `data`, counted outside strings.
int nestingDepth(std::string_view data);

}  // namespace kestrovan::SaveMigrations
