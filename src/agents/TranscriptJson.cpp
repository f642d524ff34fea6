#include "agents/TranscriptJson.h"

#include "agents/AgentReader.h"
#include "agents/StringBytes.h"
#include "agents/WideInstructions.h"
#include "base/HexDigit.h"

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
#include <limits>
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

// The code unit of the four hexadecimal digits at `at`, or -1.
int codeUnitAt(std::string_view line, std::size_t at) {
    if (at + 4 > line.size()) {
        return -1;
    }
    int unit = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hexDigitValue(line[i]);
        if (digit < 0) {
            return -1;
        }
        unit = unit * 16 + digit;
    }
    return unit;
}

bool isHighSurrogate(int unit) {
    return unit >= 0xd800 && unit <= 0xdbff;
}
bool isLowSurrogate(int unit) {
    return unit >= 0xdc00 && unit <= 0xdfff;
}

// Whether an escaped surrogate must come with its other half.
enum class Surrogates { any, paired };

// The escape whose backslash is at `at`: its length, or 0 when it is broken
// (or, where surrogates must be paired, a surrogate without its other half).
std::size_t escapeLength(std::string_view line, std::size_t at, Surrogates surrogates) {
    if (at + 1 >= line.size()) {
        return 0;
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
            return 2;
        case 'u': {
            const int unit = codeUnitAt(line, at + 2);
            if (unit < 0) {
                return 0;
            }
            if (surrogates == Surrogates::any || !(isLowSurrogate(unit) || isHighSurrogate(unit))) {
                return 6;
            }
            if (isLowSurrogate(unit)) {
                return 0;
            }
            const bool paired = at + 7 < line.size() && line[at + 6] == '\\' && line[at + 7] == 'u' &&
                                isLowSurrogate(codeUnitAt(line, at + 8));
            return paired ? 12 : 0;
        }
        default:
            return 0;
    }
}

// Checks the escape whose backslash is at `at` and moves past it.
bool validEscapeAt(std::string_view line, std::size_t& at) {
    const std::size_t length = escapeLength(line, at, Surrogates::any);
    at += length;
    return length != 0;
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

const bool wideEscapes = wideInstructionsActive();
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

const char* skipDigits(const char* at, const char* end) {
    while (at < end && isDigit(*at)) {
        ++at;
    }
    return at;
}

// A number as written without the white space after it.
std::string_view trimmedNumber(std::string_view written) {
    while (!written.empty() && string_bytes::isJsonSpace(written.back())) {
        written.remove_suffix(1);
    }
    return written;
}

// The number written from `at` on, by JSON's grammar:
// -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?
struct NumberShape {
    const char* end = nullptr;     // where it ends; nothing when no number starts at `at`
    std::int64_t wholeDigits = 0;  // digits before its point, but for a lone 0
    bool integral = true;          // written without a fraction or an exponent
    std::int64_t exponent = 0;     // its exponent, held within a million either way
};

// Inlined: the line parser reads every number of a line through it.
[[gnu::always_inline]] inline NumberShape numberShape(const char* at, const char* end) {
    NumberShape shape;
    if (at < end && *at == '-') {
        ++at;
    }
    if (at >= end || !isDigit(*at)) {
        return NumberShape{};
    }
    if (*at == '0') {
        ++at;
    } else {
        const char* const first = at;
        at = skipDigits(at, end);
        shape.wholeDigits = at - first;
    }
    if (at < end && *at == '.') {
        shape.integral = false;
        const char* const first = ++at;
        at = skipDigits(at, end);
        if (at == first) {
            return NumberShape{};
        }
    }
    if (at < end && (*at == 'e' || *at == 'E')) {
        shape.integral = false;
        ++at;
        const bool negative = at < end && *at == '-';
        if (at < end && (*at == '+' || *at == '-')) {
            ++at;
        }
        const char* const first = at;
        for (; at < end && isDigit(*at); ++at) {
            shape.exponent = std::min<std::int64_t>(shape.exponent * 10 + (*at - '0'), 1'000'000);
        }
        if (at == first) {
            return NumberShape{};
        }
        if (negative) {
            shape.exponent = -shape.exponent;
        }
    }
    shape.end = at;
    return shape;
}

// A number too large for a double is refused; one of at most this many
// digits before its point, counting its exponent, is far from that.
constexpr std::int64_t surelyFiniteDigits = 300;

}  // namespace

namespace {

// The nearest double of a number whose shape was checked, whatever the
// process's locale says of decimal points.
double nearestDouble(std::string_view number) {
    static const locale_t plain = ::newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string terminated(number);
    return plain != static_cast<locale_t>(nullptr) ? ::strtod_l(terminated.c_str(), nullptr, plain)
                                                   : std::strtod(terminated.c_str(), nullptr);
}

// Whether the number of this shape, written as `number`, reads as finite:
// most are told from their digits alone.
bool readsFinite(const NumberShape& shape, std::string_view number) {
    return shape.wholeDigits + shape.exponent <= surelyFiniteDigits || std::isfinite(nearestDouble(number));
}

}  // namespace

std::optional<double> numberValue(std::string_view written) {
    written = trimmedNumber(written);
    const char* const end = written.data() + written.size();
    const NumberShape shape = numberShape(written.data(), end);
    if (shape.end == nullptr || shape.end != end) {
        return std::nullopt;
    }
    return nearestDouble(written);
}

bool wellFormedNumber(std::string_view written) {
    written = trimmedNumber(written);
    const char* const end = written.data() + written.size();
    const NumberShape shape = numberShape(written.data(), end);
    return shape.end != nullptr && shape.end == end && readsFinite(shape, written);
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
            return wellFormedNumber(value.raw_json_token());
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

// A number as written, read as an integer by the one rule.
Read integerOf(std::string_view written, std::int64_t& out) {
    written = trimmedNumber(written);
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

}  // namespace

Read readInteger(simdjson::ondemand::value& value, std::int64_t& out) {
    if (const Read typed = expectType(value, json_type::number); typed != Read::ok) {
        return typed;
    }
    return integerOf(value.raw_json_token(), out);
}

Read readObject(simdjson::ondemand::value& value, simdjson::ondemand::object& out) {
    if (const Read typed = expectType(value, json_type::object); typed != Read::ok) {
        return typed;
    }
    return value.get_object().get(out) == simdjson::SUCCESS ? Read::ok : Read::invalid;
}

namespace {

// Containers nest at most this deep in a line the quick reading takes;
// deeper lines are left to the walk, which takes more.
constexpr std::size_t quickNesting = 64;

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xc0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xe0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3f));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3f));
        out += static_cast<char>(0x80 | (code & 0x3f));
    }
}

// Appends the text of a string's bytes whose escapes were checked.
void appendDecoded(std::string& out, std::string_view raw) {
    std::size_t at = 0;
    while (at < raw.size()) {
        const std::size_t backslash = std::min(raw.find('\\', at), raw.size());
        out.append(raw.substr(at, backslash - at));
        if (backslash == raw.size()) {
            return;
        }
        const char kind = raw[backslash + 1];
        at = backslash + 2;
        switch (kind) {
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'u': {
                auto code = static_cast<std::uint32_t>(codeUnitAt(raw, at));
                at += 4;
                if (isHighSurrogate(static_cast<int>(code))) {
                    const auto low = static_cast<std::uint32_t>(codeUnitAt(raw, at + 2));
                    code = 0x10000 + ((code - 0xd800) << 10) + (low - 0xdc00);
                    at += 6;
                }
                appendUtf8(out, code);
                break;
            }
            default:  // '"', '\\' and '/' stand for themselves
                out += kind;
                break;
        }
    }
}

const char* skipSpace(const char* at, const char* end) {
    while (at < end && string_bytes::isJsonSpace(*at)) {
        ++at;
    }
    return at;
}

// The string whose opening quote is at `at`: its closing quote, and whether
// it holds escapes; nothing when the line does not close it or it holds a
// control byte or an escape this reading does not take.
const char* stringEnd(std::string_view line, const char* at, bool& escaped) {
    static_assert(AgentReader::linePadding >= 15);
    const char* const end = line.data() + line.size();
    const char* stop = at + 1;
    while (true) {
        stop = line.data() +
               string_bytes::nextSpecial<true>(line.data(), static_cast<std::size_t>(stop - line.data()), line.size());
        if (stop >= end) {
            return nullptr;
        }
        if (*stop == '"') {
            return stop;
        }
        if (*stop != '\\') {
            return nullptr;
        }
        const std::size_t length = escapeLength(line, static_cast<std::size_t>(stop - line.data()), Surrogates::paired);
        if (length == 0) {
            return nullptr;
        }
        escaped = true;
        stop += length;
    }
}

// The end of the number at `at`, and whether it is an integer of at most 18
// digits; nothing when it is not a number, or not a finite one.
const char* numberEnd(const char* at, const char* end, bool& small) {
    const NumberShape shape = numberShape(at, end);
    if (shape.end == nullptr) {
        return nullptr;
    }
    small = shape.integral && shape.wholeDigits <= 18;
    return readsFinite(shape, std::string_view(at, static_cast<std::size_t>(shape.end - at))) ? shape.end : nullptr;
}

}  // namespace

bool QuickLine::read(std::string_view line) {
    line_ = line;
    decoded_.clear();
    if (line.size() > quickLineBytes || !simdjson::validate_utf8(line.data(), line.size())) {
        return false;
    }
    decoded_.reserve(line.size());
    // Every value but the first follows a bracket, a colon or a comma of its
    // own and takes a byte at least.
    const std::size_t room = line.size() / 2 + 2;
    if (room_ < room) {
        values_.reset(new Value[room]);
        room_ = room;
    }
    const char* const begin = line.data();
    const char* const end = begin + line.size();
    Value* value = values_.get();
    Value* const last = value + room;
    const auto place = [begin](const char* at) { return static_cast<std::uint32_t>(at - begin); };
    std::uint32_t open[quickNesting];
    std::size_t depth = 0;

    const char* at = skipSpace(begin, end);
    if (at == end || *at != '{') {
        return false;
    }
    // Each round reads one value at `at`, then what follows it.
    bool key = false;
    while (true) {
        if (at == end || value == last) {
            return false;
        }
        if (key && *at != '"') {
            return false;
        }
        switch (*at) {
            case '"': {
                bool escaped = false;
                const char* const close = stringEnd(line, at, escaped);
                if (close == nullptr) {
                    return false;
                }
                *value++ = Value{place(at + 1), place(close), 0, 0, Kind::string, escaped};
                at = close + 1;
                if (key) {
                    at = skipSpace(at, end);
                    if (at == end || *at != ':') {
                        return false;
                    }
                    at = skipSpace(at + 1, end);
                    key = false;
                    continue;
                }
                break;
            }
            case '{':
            case '[': {
                if (depth == quickNesting) {
                    return false;
                }
                const bool object = *at == '{';
                open[depth++] = static_cast<std::uint32_t>(value - values_.get());
                *value++ = Value{place(at), 0, 0, 0, object ? Kind::object : Kind::array, false};
                at = skipSpace(at + 1, end);
                if (at < end && *at == (object ? '}' : ']')) {
                    values_[open[--depth]].end = static_cast<std::uint32_t>(value - values_.get());
                    ++at;
                    break;
                }
                key = object;
                continue;
            }
            case 't':
            case 'f':
            case 'n': {
                const std::string_view word = *at == 't' ? "true" : *at == 'f' ? "false" : "null";
                if (static_cast<std::size_t>(end - at) < word.size() || std::string_view(at, word.size()) != word) {
                    return false;
                }
                *value++ =
                    Value{place(at), place(at + word.size()), 0, 0, *at == 'n' ? Kind::null : Kind::boolean, false};
                at += word.size();
                break;
            }
            default: {
                if (*at != '-' && !isDigit(*at)) {
                    return false;
                }
                bool small = false;
                const char* const numberEnds = numberEnd(at, end, small);
                if (numberEnds == nullptr) {
                    return false;
                }
                *value++ = Value{place(at), place(numberEnds), 0, 0, small ? Kind::integer : Kind::number, false};
                at = numberEnds;
                break;
            }
        }
        // After a value: a comma, or the end of containers.
        while (true) {
            at = skipSpace(at, end);
            if (depth == 0) {
                return at == end;
            }
            if (at == end) {
                return false;
            }
            const bool inObject = values_[open[depth - 1]].kind == Kind::object;
            if (*at == ',') {
                at = skipSpace(at + 1, end);
                key = inObject;
                break;
            }
            if (*at != (inObject ? '}' : ']')) {
                return false;
            }
            values_[open[--depth]].end = static_cast<std::uint32_t>(value - values_.get());
            ++at;
        }
    }
}

std::string_view QuickLine::decodedText(std::uint32_t index) {
    Value& value = values_[index];
    if (value.decodedAt == 0) {
        value.decodedAt = static_cast<std::uint32_t>(decoded_.size() + 1);
        appendDecoded(decoded_, line_.substr(value.start, value.end - value.start));
        value.decodedSize = static_cast<std::uint32_t>(decoded_.size() + 1 - value.decodedAt);
    }
    return std::string_view(decoded_).substr(value.decodedAt - 1, value.decodedSize);
}

std::optional<QuickObject> quickObject(std::string_view paddedLine) {
    thread_local QuickLine line;
    if (!line.read(paddedLine)) {
        return std::nullopt;
    }
    return QuickObject{&line, 0};
}

Read readNull(QuickValue& value) {
    return value.line->at(value.index).kind == QuickLine::Kind::null ? Read::ok : Read::wrongType;
}

Read readString(QuickValue& value, std::string_view& out) {
    if (value.line->at(value.index).kind != QuickLine::Kind::string) {
        return Read::wrongType;
    }
    out = value.line->text(value.index);
    return Read::ok;
}

Read readInteger(QuickValue& value, std::int64_t& out) {
    const QuickLine::Value& read = value.line->at(value.index);
    switch (read.kind) {
        case QuickLine::Kind::integer: {
            const std::string_view written = value.line->written(value.index);
            std::from_chars(written.data(), written.data() + written.size(), out);
            return Read::ok;
        }
        case QuickLine::Kind::number:
            return integerOf(value.line->written(value.index), out);
        default:
            return Read::wrongType;
    }
}

Read readObject(QuickValue& value, QuickObject& out) {
    if (value.line->at(value.index).kind != QuickLine::Kind::object) {
        return Read::wrongType;
    }
    out = QuickObject{value.line, value.index};
    return Read::ok;
}

}  // namespace kestrovan::transcript_json
