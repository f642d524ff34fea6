#include "agents/LineReducer.h"

#include "agents/StringBytes.h"
#include "agents/TranscriptJson.h"
#include "agents/WideInstructions.h"
#include "base/HexDigit.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>

namespace kestrovan {

namespace {

// Deeper values than this below a member of a looked-into object make the
// line broken, as in the readers' own walk over a line.
constexpr int maxNesting = 256;

// Looser than JSON's grammar: "1-2" is gathered whole too, and its form is judged when the number
// has ended.
bool isNumberByte(char c) {
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

#if defined(__x86_64__)
// What 64 bytes of a string's content hold.
struct StringRun {
    std::size_t end = 0;       // index of the closing quotation mark, or where the run stopped
    bool closed = false;       // the closing quotation mark was found
    bool wrong = false;        // a raw control character or a bad escape comes first
    bool escapedNext = false;  // stopped right after a backslash that escapes the next byte
    int hexLeft = 0;           // stopped inside a "\u" escape: digits still to come
};

// Goes through a string's content 64 bytes at a time from `at`, as long as
// whole blocks remain: finds its closing quotation mark and checks every
// escape and control character before it.
__attribute__((target("avx2"))) StringRun runOfString(const char* data, std::size_t at, std::size_t size) {
    using namespace string_bytes;
    const __m256i backslashByte = _mm256_set1_epi8('\\');
    const __m256i quoteByte = _mm256_set1_epi8('"');
    const __m256i uByte = _mm256_set1_epi8('u');
    const __m256i control = _mm256_set1_epi8(0x1f);
    // Both carries start at zero, so a run must not begin inside an escape; later they take a cut
    // escape into the next block.
    std::uint64_t escapedCarry = 0;
    std::uint64_t hexCarry = 0;
    StringRun run;
    for (; at + 64 <= size; at += 64) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(data + at + 32));
        const std::uint64_t backslash =
            maskOf(_mm256_cmpeq_epi8(low, backslashByte), _mm256_cmpeq_epi8(high, backslashByte));
        const std::uint64_t quote = maskOf(_mm256_cmpeq_epi8(low, quoteByte), _mm256_cmpeq_epi8(high, quoteByte));
        // A byte is a control character if the smaller of it and 0x1f is the byte itself; this
        // compares unsigned, so UTF-8 bytes from 0x80 up do not count.
        const std::uint64_t controls = maskOf(_mm256_cmpeq_epi8(_mm256_min_epu8(low, control), low),
                                              _mm256_cmpeq_epi8(_mm256_min_epu8(high, control), high));
        // No branches on what the block holds: escapes come and go too
        // irregularly to be guessed.
        const std::uint64_t escaped = escapedBytes(backslash, escapedCarry);
        const std::uint64_t closing = quote & ~escaped;
        // The lowest set bit is the first real closing quote: closing 0b10100 gives first 0b00100
        // and before 0b00011. Bytes behind the quote are no string content and must not be judged
        // as such.
        const std::uint64_t first = closing & (~closing + 1);
        const std::uint64_t before = closing != 0 ? first - 1 : ~std::uint64_t{0};
        std::uint64_t wrong = controls & before;
        const std::uint64_t escapedHere = escaped & before;
        wrong |= escapedHere & ~maskOf(escapeChars(low), escapeChars(high));
        const std::uint64_t unicode =
            escapedHere & maskOf(_mm256_cmpeq_epi8(low, uByte), _mm256_cmpeq_epi8(high, uByte));
        // "\u" escapes are rare enough for a branch to be guessed right.
        if ((unicode | hexCarry) != 0) {
            const std::uint64_t digits = digitsAfter(unicode, hexCarry);
            wrong |= digits & (before | first) & ~maskOf(hexChars(low), hexChars(high));
        }
        if (wrong != 0) {
            run.wrong = true;
            return run;
        }
        if (closing != 0) {
            run.end = at + static_cast<std::size_t>(__builtin_ctzll(closing));
            run.closed = true;
            return run;
        }
    }
    run.end = at;
    run.escapedNext = escapedCarry != 0;
    // One bit stands for each digit still to come: a backslash at byte 61 of the last block, "u"
    // at 62 and one digit at 63 leave three.
    run.hexLeft = __builtin_popcountll(hexCarry);
    return run;
}

const bool wideStrings = wideInstructionsActive();
#endif

// The length of the UTF-8 sequence a lead byte starts (1 for anything else).
int sequenceLength(unsigned char c) {
    if (c >= 0xF0 && c <= 0xF7) {
        return 4;
    }
    // 0xF8 and above also come here and count as one byte, so that they reach the validator at
    // once instead of waiting for bytes to follow.
    if (c >= 0xE0) {
        return c <= 0xEF ? 3 : 1;
    }
    if (c >= 0xC0) {
        return 2;
    }
    return 1;
}

}  // namespace

// Only views of the member tables are kept, so the tables and the keys in them must outlive the
// reducer.
LineReducer::LineReducer(std::span<const LineMember> members, std::size_t limit) : top_(members), limit_(limit) {
    // Every key that can be met at any depth.
    std::vector<std::span<const LineMember>> open{members};
    while (!open.empty()) {
        const auto level = open.back();
        open.pop_back();
        for (const LineMember& member : level) {
            // Bounds how much of a key is stored: one byte more than this already proves that it
            // matches no member.
            longestKey_ = std::max(longestKey_, member.key.size());
            if (!member.members.empty()) {
                open.push_back(member.members);
            }
        }
    }
    reset();
}

void LineReducer::reset() {
    state_ = State::start;
    failure_ = Outcome::broken;
    frames_.clear();
    pending_ = nullptr;
    pendingLevel_ = 0;
    escape_ = Escape::none;
    needLow_ = false;
    number_.clear();
    atomSize_ = 0;
    utf8CarrySize_ = 0;
    utf8Ok_ = true;
    kept_.clear();
    keptSize_ = 0;
}

void LineReducer::fail(Outcome outcome) {
    if (state_ != State::failed) {
        state_ = State::failed;
        failure_ = outcome;
    }
}

// The check comes before the append, so bytes that do not fit are left out whole. A total of
// exactly `limit_` bytes still fits; the padding finish() adds is not counted.
void LineReducer::keep(std::string_view bytes) {
    if (kept_.size() + bytes.size() > limit_) {
        fail(Outcome::tooLarge);
        return;
    }
    kept_.append(bytes);
}

// Validates up to the last complete sequence and carries at most three bytes to the next call.
// Example: "é" is C3 A9; if a piece ends in C3, that byte waits and is validated together with the
// A9 that opens the next piece.
void LineReducer::checkUtf8(const char* data, std::size_t size) {
    std::size_t at = 0;
    if (utf8CarrySize_ > 0) {
        // Complete the sequence the last piece ended in.
        const int need = sequenceLength(utf8Carry_[0]);
        // A very short piece may leave the sequence still incomplete. A byte that does not
        // continue it is taken too, and the validator then rejects the whole.
        while (utf8CarrySize_ < need && at < size) {
            utf8Carry_[utf8CarrySize_++] = static_cast<unsigned char>(data[at++]);
        }
        if (utf8CarrySize_ < need) {
            return;
        }
        utf8Ok_ = utf8Ok_ && simdjson::validate_utf8(reinterpret_cast<const char*>(utf8Carry_),
                                                     static_cast<std::size_t>(utf8CarrySize_));
        utf8CarrySize_ = 0;
    }
    // A sequence cut by the end of the piece waits for the next piece.
    std::size_t end = size;
    // Three bytes back is far enough, since a lead byte four back has its whole sequence here.
    // Bytes already used up for the carry are not looked at again.
    for (std::size_t back = 1; back <= 3 && back <= size - at; ++back) {
        const auto c = static_cast<unsigned char>(data[size - back]);
        if ((c & 0xC0) != 0x80) {
            if (static_cast<std::size_t>(sequenceLength(c)) > back) {
                end = size - back;
            }
            break;
        }
    }
    utf8Ok_ = utf8Ok_ && simdjson::validate_utf8(data + at, end - at);
    for (std::size_t i = end; i < size; ++i) {
        utf8Carry_[utf8CarrySize_++] = static_cast<unsigned char>(data[i]);
    }
    if (!utf8Ok_) {
        fail(Outcome::broken);
    }
}

void LineReducer::feed(std::string_view piece) {
    if (state_ == State::failed) {
        return;
    }
    checkUtf8(piece.data(), piece.size());
    const char* data = piece.data();
    const std::size_t size = piece.size();
    std::size_t at = 0;
    while (at < size && state_ != State::failed) {
        switch (state_) {
            case State::string:
                at = stringBytes(data, size, at);
                break;
            case State::number: {
                const std::size_t from = at;
                while (at < size && isNumberByte(data[at])) {
                    ++at;
                }
                if (number_.size() + (at - from) > limit_) {
                    fail(Outcome::tooLarge);
                    break;
                }
                number_.append(data + from, at - from);
                // The byte that ended the number is not consumed: the comma in "12," is read next
                // by structural(). A number that reaches the piece's end stays open, since more
                // digits may follow.
                if (at < size) {
                    endNumber();
                }
                break;
            }
            case State::atom:
                if (data[at] >= 'a' && data[at] <= 'z') {
                    if (atomSize_ == 5) {
                        fail(Outcome::broken);
                    } else {
                        atom_[atomSize_++] = data[at++];
                    }
                } else {
                    endAtom();
                }
                break;
            default:
                structural(data[at++]);
                break;
        }
    }
}

LineReducer::Outcome LineReducer::finish() {
    if (state_ == State::number) {
        endNumber();
    } else if (state_ == State::atom) {
        endAtom();
    }
    if (state_ != State::failed && (utf8CarrySize_ > 0 || state_ != State::done)) {
        fail(Outcome::broken);
    }
    if (state_ == State::failed) {
        return failure_;
    }
    // Taken before the padding goes on, so that line() leaves it out. The view line() gives points
    // into kept_ and must not be used after the next reset().
    keptSize_ = kept_.size();
    kept_.append(padding, '\0');
    return Outcome::reduced;
}

void LineReducer::structural(char c) {
    if (string_bytes::isJsonSpace(c)) {
        return;
    }
    switch (state_) {
        case State::start:
            if (c != '{') {
                fail(Outcome::broken);  // not an object
                return;
            }
            frames_.push_back(Frame{true, true, false, 0, top_});
            keep("{");
            state_ = State::firstKeyOrClose;
            return;
        case State::value:
            startValue(c);
            return;
        case State::firstValueOrClose:
            if (c == ']') {
                frames_.pop_back();
                endValue();
            } else {
                startValue(c);
            }
            return;
        case State::firstKeyOrClose:
        case State::key:
            if (c == '"') {
                inKey_ = true;
                keepString_ = false;
                key_.clear();
                escape_ = Escape::none;
                needLow_ = false;
                state_ = State::string;
            } else if (c == '}' && state_ == State::firstKeyOrClose) {
                if (frames_.back().visited) {
                    keep("}");
                }
                frames_.pop_back();
                endValue();
            } else {
                fail(Outcome::broken);
            }
            return;
        case State::colon:
            if (c == ':') {
                state_ = State::value;
            } else {
                fail(Outcome::broken);
            }
            return;
        case State::afterValue: {
            const Frame& frame = frames_.back();
            if (c == ',') {
                if (frame.object) {
                    state_ = State::key;
                } else {
                    // Elements of an array are never members, even if the array itself is one;
                    // they are just checked, one level deeper.
                    pending_ = nullptr;
                    pendingLevel_ = frame.level + 1;
                    state_ = State::value;
                }
            } else if (c == (frame.object ? '}' : ']')) {
                if (frame.visited) {
                    keep("}");
                }
                frames_.pop_back();
                endValue();
            } else {
                fail(Outcome::broken);
            }
            return;
        }
        // After the top-level object has closed, anything but white space ends here, such as a
        // second object on the line.
        default:
            fail(Outcome::broken);
            return;
    }
}

void LineReducer::startValue(char c) {
    // The level is 0 for a member of a looked-into object and grows by one with each array or
    // dropped object around the value, so level 256 passes and 257 is broken.
    if (pendingLevel_ > maxNesting) {
        fail(Outcome::broken);
        return;
    }
    const LineMember* member = pending_;
    wanted_ = member != nullptr;
    if (c == '{') {
        if (member != nullptr && member->kind == LineMember::Kind::object) {
            frames_.push_back(Frame{true, true, false, pendingLevel_, member->members});
            keep("{");
        } else {
            // The reader wants another kind here, or nothing. A wanted member still leaves an
            // empty object, so that the reader meets the same kind of value; the contents are
            // checked and dropped.
            if (member != nullptr) {
                keep("{}");
            }
            frames_.push_back(Frame{true, false, false, pendingLevel_, {}});
        }
        state_ = State::firstKeyOrClose;
    } else if (c == '[') {
        if (member != nullptr) {
            keep("[]");
        }
        frames_.push_back(Frame{false, false, false, pendingLevel_, {}});
        pending_ = nullptr;
        pendingLevel_ = frames_.back().level + 1;
        state_ = State::firstValueOrClose;
    } else if (c == '"') {
        inKey_ = false;
        // A string where the reader wants another kind is cut to an empty one; it stays a string,
        // and its text does not use up the limit.
        keepString_ = member != nullptr && member->kind == LineMember::Kind::text;
        if (keepString_) {
            keep("\"");
        } else if (member != nullptr) {
            keep("\"\"");
        }
        escape_ = Escape::none;
        needLow_ = false;
        state_ = State::string;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
        number_.assign(1, c);
        keepNumber_ = member != nullptr && member->kind == LineMember::Kind::integer;
        state_ = State::number;
    } else if (c >= 'a' && c <= 'z') {
        atom_[0] = c;
        atomSize_ = 1;
        state_ = State::atom;
    } else {
        fail(Outcome::broken);
    }
}

// Leaves a failed state alone, because callers may have just failed in keep(). Containers pop
// their frame before calling it, so an empty stack means the top-level object has closed.
void LineReducer::endValue() {
    if (state_ != State::failed) {
        state_ = frames_.empty() ? State::done : State::afterValue;
    }
}

void LineReducer::endKey() {
    if (needLow_) {
        fail(Outcome::broken);
        return;
    }
    Frame& frame = frames_.back();
    pending_ = nullptr;
    if (frame.visited) {
        pendingLevel_ = 0;
        // A key that occurs twice is written twice, in the line's order, so the choice between the
        // two stays with the reader.
        for (const LineMember& member : frame.members) {
            if (member.key == key_) {
                pending_ = &member;
                break;
            }
        }
        if (pending_ != nullptr) {
            if (frame.anyKept) {
                keep(",");
            }
            keep("\"");
            keep(pending_->key);
            keep("\":");
            frame.anyKept = true;
        }
    } else {
        pendingLevel_ = frame.level + 1;
    }
    state_ = State::colon;
}

void LineReducer::endNumber() {
    if (keepNumber_) {
        keep(number_);
    } else {
        // Checked by the same number reading the readers use.
        if (!transcript_json::wellFormedNumber(number_)) {
            fail(Outcome::broken);
            return;
        }
        if (wanted_) {
            keep("0");
        }
    }
    number_.clear();
    endValue();
}

void LineReducer::endAtom() {
    const std::string_view atom(atom_, static_cast<std::size_t>(atomSize_));
    if (atom != "true" && atom != "false" && atom != "null") {
        fail(Outcome::broken);
        return;
    }
    if (wanted_) {
        keep(atom);
    }
    endValue();
}

// Handles a pending escape first, then whole blocks where possible, then plain stretches up to the
// next special byte. At the closing quotation mark it returns the index after it; otherwise the
// fields let the next piece go on from there.
std::size_t LineReducer::stringBytes(const char* data, std::size_t size, std::size_t at) {
    while (at < size) {
        if (escape_ != Escape::none) {
            const char c = data[at++];
            if (keepString_) {
                keep(std::string_view(&c, 1));
            }
            escapeByte(c);
            if (state_ == State::failed) {
                return size;
            }
            continue;
        }
#if defined(__x86_64__)
        // Keys take the slow way, as they must be decoded for comparison and their surrogates
        // checked.
        if (wideStrings && !inKey_ && escape_ == Escape::none && size - at >= 64) {
            const StringRun run = runOfString(data, at, size);
            if (run.wrong) {
                fail(Outcome::broken);
                return size;
            }
            if (keepString_) {
                keep(std::string_view(data + at, run.end - at));
            }
            if (run.closed) {
                if (keepString_) {
                    keep("\"");
                }
                endValue();
                return run.end + 1;
            }
            at = run.end;
            if (run.escapedNext) {
                escape_ = Escape::backslash;
            } else if (run.hexLeft > 0) {
                escape_ = Escape::hex;
                hexLeft_ = run.hexLeft;
                // The digits the run has read are not known here, which does no harm: in a value
                // unit_ is only filled, never looked at.
                unit_ = 0;
            }
            if (at + 64 > size) {
                continue;  // the last bytes of the piece, one by one
            }
        }
#endif
        if (needLow_) {
            // A high surrogate in a key must be followed at once by "\u" and its low half.
            if (data[at] != '\\') {
                fail(Outcome::broken);
                return size;
            }
            ++at;
            escape_ = Escape::backslash;
            continue;
        }
        const std::size_t special = string_bytes::nextSpecial(data, at, size);
        if (special > at) {
            if (keepString_) {
                keep(std::string_view(data + at, special - at));
            } else if (inKey_ && key_.size() <= longestKey_) {
                // Stores at most longestKey_ + 1 bytes: with a longest key of 4, "typeless" is
                // held as "typel", which equals no member's key.
                key_.append(data + at, std::min(special - at, longestKey_ + 1 - key_.size()));
            }
            at = special;
        }
        if (at == size || state_ == State::failed) {
            return size;
        }
        const char c = data[at++];
        if (c == '"') {
            if (keepString_) {
                keep("\"");
            }
            if (inKey_) {
                endKey();
            } else {
                endValue();
            }
            return at;
        }
        if (c != '\\') {
            fail(Outcome::broken);  // a raw control character
            return size;
        }
        if (keepString_) {
            keep("\\");
        }
        escape_ = Escape::backslash;
    }
    return at;
}

void LineReducer::escapeByte(char c) {
    const auto keyByte = [this](char byte) {
        if (inKey_ && key_.size() <= longestKey_) {
            key_ += byte;
        }
    };
    if (escape_ == Escape::backslash) {
        if (needLow_ && c != 'u') {
            fail(Outcome::broken);
            return;
        }
        escape_ = Escape::none;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                keyByte(c);
                return;
            case 'b':
                keyByte('\b');
                return;
            case 'f':
                keyByte('\f');
                return;
            case 'n':
                keyByte('\n');
                return;
            case 'r':
                keyByte('\r');
                return;
            case 't':
                keyByte('\t');
                return;
            case 'u':
                escape_ = Escape::hex;
                hexLeft_ = 4;
                unit_ = 0;
                return;
            default:
                fail(Outcome::broken);
                return;
        }
    }
    const int digit = hexDigitValue(c);
    if (digit < 0) {
        fail(Outcome::broken);
        return;
    }
    unit_ = unit_ * 16 + static_cast<std::uint32_t>(digit);
    if (--hexLeft_ > 0) {
        return;
    }
    escape_ = Escape::none;
    if (!inKey_) {
        return;  // surrogates in values are not looked at
    }
    if (needLow_) {
        if (unit_ < 0xDC00 || unit_ > 0xDFFF) {
            fail(Outcome::broken);
            return;
        }
        needLow_ = false;
        keyByte('\x80');  // no member's key holds anything beyond ASCII
    } else if (unit_ >= 0xD800 && unit_ < 0xDC00) {
        needLow_ = true;
    } else if (unit_ >= 0xDC00 && unit_ <= 0xDFFF) {
        fail(Outcome::broken);
    } else {
        // A single 0x80 stands for any character beyond ASCII: enough to make the comparison fail
        // without encoding the character.
        keyByte(unit_ < 0x80 ? static_cast<char>(unit_) : '\x80');
    }
}

}  // namespace kestrovan
