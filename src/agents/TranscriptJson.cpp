#include "agents/TranscriptJson.h"

#include "agents/AgentReader.h"
#include "agents/StringBytes.h"

#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <locale.h>
#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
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

// Checks the escape whose backslash is at `at` and moves past it.
bool validEscapeAt(std::string_view line, std::size_t& at) {
    if (at + 1 >= line.size()) {
        return false;
    }
    switch (line[at + 1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            at += 2;
            return true;
        case 'u':
            if (at + 5 >= line.size() || !isHex(line[at + 2]) || !isHex(line[at + 3]) || !isHex(line[at + 4]) ||
                !isHex(line[at + 5])) {
                return false;
            }
            at += 6;
            return true;
        default:
            return false;
    }
}

// Checks the escapes from `at` on, one backslash at a time.
bool validEscapesFrom(std::string_view line, std::size_t at) {
    while (true) {
        at = nextBackslash(line, at);
        if (at >= line.size()) {
            return true;
        }
        if (!validEscapeAt(line, at)) {
            return false;
        }
    }
}

#if defined(__x86_64__)
// Checks 64 bytes at a time: finds the escaped bytes the way a JSON scanner
// does (a backslash escapes the next byte unless it is itself escaped) and
// checks them all at once, with the four hexadecimal digits after each "u".
__attribute__((target("avx2"))) bool validEscapesWide(std::string_view line) {
    const __m256i backslashByte = _mm256_set1_epi8('\\');
    const __m256i uByte = _mm256_set1_epi8('u');
    std::uint64_t escapedCarry = 0;  // the next block's first byte is escaped
    std::uint64_t hexCarry = 0;      // bytes of the next block that must be hexadecimal digits
    std::uint64_t wrong = 0;
    const auto check = [&](const char* block) __attribute__((target("avx2"))) {
        using namespace string_bytes;
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
        const std::uint64_t backslash =
            maskOf(_mm256_cmpeq_epi8(low, backslashByte), _mm256_cmpeq_epi8(high, backslashByte));
        if ((backslash | escapedCarry | hexCarry) == 0) {
            return;
        }
        const std::uint64_t escaped = escapedBytes(backslash, escapedCarry);
        const std::uint64_t unicode = escaped & maskOf(_mm256_cmpeq_epi8(low, uByte), _mm256_cmpeq_epi8(high, uByte));
        const std::uint64_t digits = digitsAfter(unicode, hexCarry);
        if (escaped != 0) {
            wrong |= escaped & ~maskOf(escapeChars(low), escapeChars(high));
        }
        if (digits != 0) {
            wrong |= digits & ~maskOf(hexChars(low), hexChars(high));
        }
    };
    std::size_t at = 0;
    for (; at + 64 <= line.size(); at += 64) {
        check(line.data() + at);
    }
    if (at < line.size()) {
        // The rest, followed by zeros: an escape cut by the line's end is wrong.
        char block[64] = {};
        std::memcpy(block, line.data() + at, line.size() - at);
        check(block);
    }
    return wrong == 0 && escapedCarry == 0 && hexCarry == 0;
}

const bool wideEscapes = __builtin_cpu_supports("avx2");
#endif

// Whether every backslash of the line starts a valid escape. Outside strings
// a backslash is an error anyway, so the whole line can be checked at once.
bool validEscapes(std::string_view line) {
#if defined(__x86_64__)
    if (wideEscapes) {
        return validEscapesWide(line);
    }
#endif
    return validEscapesFrom(line, 0);
}

// ok when the value is of the `wanted` type; otherwise the value is consumed
// and gives wrongType, or invalid when it is broken.
Read expectType(simdjson::ondemand::value& value, json_type wanted) {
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

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The digits from `at` on; false when there is none.
bool digits(std::string_view text, std::size_t& at) {
    const std::size_t from = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    return at > from;
}

// A number as written without the white space after it.
std::string_view trimmedNumber(std::string_view written) {
    while (!written.empty() &&
           (written.back() == ' ' || written.back() == '\t' || written.back() == '\n' || written.back() == '\r')) {
        written.remove_suffix(1);
    }
    return written;
}

}  // namespace

std::optional<double> numberValue(std::string_view written) {
    written = trimmedNumber(written);
    // -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
    std::size_t at = 0;
    if (at < written.size() && written[at] == '-') {
        ++at;
    }
    if (at < written.size() && written[at] == '0') {
        ++at;
    } else if (at >= written.size() || !isDigit(written[at]) || !digits(written, at)) {
        return std::nullopt;
    }
    if (at < written.size() && written[at] == '.' && !digits(written, ++at)) {
        return std::nullopt;
    }
    if (at < written.size() && (written[at] == 'e' || written[at] == 'E')) {
        ++at;
        if (at < written.size() && (written[at] == '+' || written[at] == '-')) {
            ++at;
        }
        if (!digits(written, at)) {
            return std::nullopt;
        }
    }
    if (at != written.size()) {
        return std::nullopt;
    }
    // The nearest double, whatever the process's locale says of decimal points.
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string terminated(written);
    return plain != static_cast<locale_t>(nullptr) ? ::strtod_l(terminated.c_str(), nullptr, plain)
                                                   : std::strtod(terminated.c_str(), nullptr);
}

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
    return threadParser().iterate(paddedLine.data(), paddedLine.size(), paddedLine.size() + AgentReader::linePadding);
}

namespace {

// Containers nest at most this deep in a line the quick reading takes: then
// no value below a member nests beyond maxNesting, and the walk of iterate()'s
// reading would take the line too. Deeper lines are left to that reading.
constexpr std::size_t quickNesting = 256;

simdjson::dom::parser* quickParser() {
    thread_local std::unique_ptr<simdjson::dom::parser> parser;
    thread_local bool failed = false;
    if (!parser && !failed) {
        parser = std::make_unique<simdjson::dom::parser>(quickLineBytes);
        if (parser->allocate(quickLineBytes, quickNesting) != simdjson::SUCCESS) {
            parser.reset();
            failed = true;
        }
    }
    return parser.get();
}

}  // namespace

namespace {}  // namespace

std::optional<simdjson::dom::object> quickObject(std::string_view paddedLine) {
    if (paddedLine.size() > quickLineBytes) {
        return std::nullopt;
    }
    simdjson::dom::parser* parser = quickParser();
    simdjson::dom::element root;
    simdjson::dom::object object;
    if (parser == nullptr ||
        parser->parse(paddedLine.data(), paddedLine.size(), false).get(root) != simdjson::SUCCESS ||
        root.get_object().get(object) != simdjson::SUCCESS) {
        return std::nullopt;
    }
    return object;
}

bool atEnd(simdjson::ondemand::document& document) {
    return document.is_alive() && document.current_location().error() == simdjson::OUT_OF_BOUNDS;
}

namespace {

// Deeper values than this count as broken: agents never nest so far, and the
// walk below must not run out of stack on a hostile line.
constexpr int maxNesting = 256;

bool validateNested(simdjson::ondemand::value& value, int depth) {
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
            return forEachMember(object, [depth](std::string_view, simdjson::ondemand::value& member) {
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
            // the line was indexed, and iterate() checked every escape. Taken as
            // a string, so that whatever follows it is checked in its turn.
            simdjson::ondemand::raw_json_string raw;
            return value.get_raw_json_string().get(raw) == simdjson::SUCCESS;
        }
        case json_type::number: {
            const std::optional<double> number = numberValue(value.raw_json_token());
            return number && std::isfinite(*number);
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

bool validate(simdjson::ondemand::value& value) {
    return validateNested(value, 0);
}

Read readNull(simdjson::ondemand::value& value) {
    // The first byte tells most values from null without reading them.
    json_type type{};
    if (value.type().get(type) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    if (type != json_type::null) {
        return Read::wrongType;
    }
    bool null = false;
    if (value.is_null().get(null) != simdjson::SUCCESS) {
        return Read::invalid;
    }
    return null ? Read::ok : Read::wrongType;
}

Read readString(simdjson::ondemand::value& value, std::string_view& out) {
    if (const Read typed = expectType(value, json_type::string); typed != Read::ok) {
        return typed;
    }
    // A string without escapes is read where it stands in the line, uncopied.
    if (const auto plain = plainString(value.raw_json_token().data() + 1)) {
        simdjson::ondemand::raw_json_string raw;
        if (value.get_raw_json_string().get(raw) != simdjson::SUCCESS) {
            return Read::invalid;
        }
        out = *plain;
        return Read::ok;
    }
    return value.get_string().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

namespace {

// A float as an integer: only an integral one in the signed 64-bit range.
Read integralOf(double real, std::int64_t& out) {
    constexpr double twoTo63 = 9223372036854775808.0;
    if (!std::isfinite(real) || std::floor(real) != real || real < -twoTo63 || real >= twoTo63) {
        return Read::wrongType;
    }
    out = static_cast<std::int64_t>(real);
    return Read::ok;
}

}  // namespace

Read readInteger(simdjson::ondemand::value& value, std::int64_t& out) {
    if (const Read typed = expectType(value, json_type::number); typed != Read::ok) {
        return typed;
    }
    const std::string_view written = trimmedNumber(value.raw_json_token());
    const std::optional<double> number = numberValue(written);
    if (!number || !std::isfinite(*number)) {
        return Read::invalid;
    }
    if (written.find_first_of(".eE") == std::string_view::npos) {
        // Written as an integer: read exactly, or beyond the signed range.
        const auto [end, error] = std::from_chars(written.data(), written.data() + written.size(), out);
        return error == std::errc() && end == written.data() + written.size() ? Read::ok : Read::wrongType;
    }
    return integralOf(*number, out);
}

Read readNull(simdjson::dom::element& value) {
    return value.is_null() ? Read::ok : Read::wrongType;
}

Read readString(simdjson::dom::element& value, std::string_view& out) {
    return value.get_string().get(out) == simdjson::SUCCESS ? Read::ok : Read::wrongType;
}

Read readInteger(simdjson::dom::element& value, std::int64_t& out) {
    switch (value.type()) {
        case simdjson::dom::element_type::INT64:
            out = value.get_int64().value_unsafe();
            return Read::ok;
        case simdjson::dom::element_type::DOUBLE:
            return integralOf(value.get_double().value_unsafe(), out);
        default:
            return Read::wrongType;  // of another type, or an integer beyond the signed range
    }
}

Read readObject(simdjson::dom::element& value, simdjson::dom::object& out) {
    return value.get_object().get(out) == simdjson::SUCCESS ? Read::ok : Read::wrongType;
}

Read readObject(simdjson::ondemand::value& value, simdjson::ondemand::object& out) {
    if (const Read typed = expectType(value, json_type::object); typed != Read::ok) {
        return typed;
    }
    return value.get_object().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

}  // namespace kestrovan::transcript_json
