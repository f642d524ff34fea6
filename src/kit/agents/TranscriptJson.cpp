#include "kit/agents/TranscriptJson.h"

#include "kit/agents/AgentReader.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>

namespace kestrovan::transcript_json {

static_assert(AgentReader::linePadding >= simdjson::SIMDJSON_PADDING);

namespace {

using simdjson::ondemand::json_type;

// A parser keeps the buffers of the largest line it has seen; after a very
// long line they are given back instead of being held for the life of the thread.
constexpr std::size_t keptParserCapacity = std::size_t{16} << 20;

std::unique_ptr<simdjson::ondemand::parser>& threadParserSlot() {
    thread_local std::unique_ptr<simdjson::ondemand::parser> parser;
    return parser;
}

simdjson::ondemand::parser& threadParser() {
    auto& parser = threadParserSlot();
    if (!parser || parser->capacity() > keptParserCapacity) {
        parser = std::make_unique<simdjson::ondemand::parser>();
    }
    return *parser;
}

bool isHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Where the next backslash at or after `at` is, or the size when there is none.
std::size_t nextBackslash(std::string_view text, std::size_t at) {
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi8('\\');
    for (; at + 16 <= text.size(); at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
        const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, backslash));
        if (mask != 0) {
            return at + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
    }
#endif
    for (; at < text.size(); ++at) {
        if (text[at] == '\\') {
            return at;
        }
    }
    return text.size();
}

// Whether every backslash of the line starts a valid escape. Outside strings
// a backslash is an error anyway, so the whole line can be checked at once.
bool validEscapes(std::string_view line) {
    std::size_t at = 0;
    while (true) {
        at = nextBackslash(line, at);
        if (at >= line.size()) {
            return true;
        }
        ++at;
        if (at >= line.size()) {
            return false;
        }
        switch (line[at]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            ++at;
            break;
        case 'u':
            if (at + 4 >= line.size() || !isHex(line[at + 1]) || !isHex(line[at + 2]) || !isHex(line[at + 3]) ||
                !isHex(line[at + 4])) {
                return false;
            }
            at += 5;
            break;
        default:
            return false;
        }
    }
}

// ok when the value is of the `wanted` type; otherwise the value is consumed
// and gives wrongType, or invalid when it is broken.
Read expectType(simdjson::ondemand::value value, json_type wanted) {
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    if (type != wanted) {
        return validate(value) ? Read::wrongType : Read::invalid;
    }
    return Read::ok;
}

}  // namespace

void releaseLargeBuffers() {
    auto& parser = threadParserSlot();
    if (parser && parser->capacity() > keptParserCapacity) {
        parser.reset();
    }
}

simdjson::simdjson_result<simdjson::ondemand::document> iterate(std::string_view paddedLine) {
    if (!validEscapes(paddedLine)) {
        return simdjson::STRING_ERROR;
    }
    return threadParser().iterate(paddedLine.data(), paddedLine.size(),
                                  paddedLine.size() + AgentReader::linePadding);
}

bool atEnd(simdjson::ondemand::document& document) {
    return document.is_alive() && document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

namespace {

// Deeper values than this count as broken: agents never nest so far, and the
// walk below must not run out of stack on a hostile line.
constexpr int maxNesting = 256;

bool validateNested(simdjson::ondemand::value value, int depth) {
    if (depth > maxNesting) {
        return false;
    }
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return false;
    }
    switch (type) {
    case json_type::object: {
        simdjson::ondemand::object object;
        if (value.get_object().get(object) != simdjson::SUCCESS) {
            return false;
        }
        return forEachMember(object, [depth](std::string_view, simdjson::ondemand::value member) {
            return validateNested(member, depth + 1);
        });
    }
    case json_type::array: {
        simdjson::ondemand::array array;
        if (value.get_array().get(array) != simdjson::SUCCESS) {
            return false;
        }
        for (auto element : array) {
            simdjson::ondemand::value item;
            if (std::move(element).get(item) != simdjson::SUCCESS || !validateNested(item, depth + 1)) {
                return false;
            }
        }
        return true;
    }
    case json_type::string: {
        // Not unescaped: control characters and bad UTF-8 were refused when
        // the line was indexed, and iterate() checked every escape.
        (void)value.raw_json_token();
        return true;
    }
    case json_type::number: {
        double number = 0;
        return value.get_double().get(number) == simdjson::SUCCESS;
    }
    case json_type::boolean: {
        bool flag = false;
        return value.get_bool().get(flag) == simdjson::SUCCESS;
    }
    case json_type::null:
        return readNull(value) == Read::ok;
    }
    return false;
}

}  // namespace

bool validate(simdjson::ondemand::value value) {
    return validateNested(value, 0);
}

Read readNull(simdjson::ondemand::value value) {
    bool null = false;
    if (value.is_null().get(null) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    return null ? Read::ok : Read::wrongType;
}

Read readString(simdjson::ondemand::value value, std::string_view& out) {
    if (const Read typed = expectType(value, json_type::string); typed != Read::ok) {
        return typed;
    }
    return value.get_string().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

Read readInteger(simdjson::ondemand::value value, std::int64_t& out) {
    if (const Read typed = expectType(value, json_type::number); typed != Read::ok) {
        return typed;
    }
    simdjson::ondemand::number number;
    if (value.get_number().get(number) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    switch (number.get_number_type()) {
    case simdjson::ondemand::number_type::signed_integer:
        out = number.get_int64();
        return Read::ok;
    case simdjson::ondemand::number_type::unsigned_integer:
        return Read::wrongType;  // beyond the signed range
    case simdjson::ondemand::number_type::floating_point_number: {
        const double real = number.get_double();
        constexpr double twoTo63 = 9223372036854775808.0;
        if (!std::isfinite(real) || std::floor(real) != real || real < -twoTo63 || real >= twoTo63) {
            return Read::wrongType;
        }
        out = static_cast<std::int64_t>(real);
        return Read::ok;
    }
    }
    return Read::invalid;
}

Read readObject(simdjson::ondemand::value value, simdjson::ondemand::object& out) {
    if (const Read typed = expectType(value, json_type::object); typed != Read::ok) {
        return typed;
    }
    return value.get_object().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

}  // namespace kestrovan::transcript_json
