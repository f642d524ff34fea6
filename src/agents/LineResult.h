#pragma once

#include "agents/TokenRecord.h"

#include <variant>

namespace kestrovan {

// What a reader makes of one transcript line that carries one of its markers.
struct LineResult {
    struct Record {  // the line reports output tokens
        TokenRecord record;
        friend bool operator==(const Record&, const Record&) = default;
    };
    struct Other {  // understood, nothing to count
        friend bool operator==(const Other&, const Other&) = default;
    };
    struct Unknown {  // not understood
        friend bool operator==(const Unknown&, const Unknown&) = default;
    };

    std::variant<Record, Other, Unknown> value;

    static LineResult record(TokenRecord record) { return LineResult{Record{std::move(record)}}; }
    static LineResult other() { return LineResult{Other{}}; }
    static LineResult unknown() { return LineResult{Unknown{}}; }

    friend bool operator==(const LineResult&, const LineResult&) = default;
};

}  // namespace kestrovan
