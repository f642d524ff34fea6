#pragma once

// Reads a JSON transcript line that is too long to hold in memory, piece by
// piece, and keeps of it only the members a reader looks at. Everything else
// is checked the way the readers' own parsing checks it and then dropped, so
// that the kept line, parsed by the reader, gives the same result as the
// whole line would have.
//
// What is checked: the line is valid UTF-8; it is one JSON object followed
// by nothing but white space; strings hold no raw control characters and
// only valid escapes, and keys hold no broken surrogate pairs; numbers read
// as finite floats; values nest at most 256 levels below a member of an
// object the reader looks into. Numbers where the reader wants an integer
// are kept as written and left to the reader.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrovan {

// One member of a line that a reader reads.
struct LineMember {
    enum class Kind : std::uint8_t {
        text,     // read as a string
        integer,  // read as an integer
        object,   // looked into: its `members` are read
    };
    std::string_view key;
    Kind kind = Kind::text;
    std::span<const LineMember> members;  // of an object
};

class LineReducer {
public:
    enum class Outcome {
        reduced,   // the line is well-formed; line() holds what the reader reads
        broken,    // the line is no well-formed JSON object
        tooLarge,  // the members kept grew beyond the limit
    };

    // `members` are the top-level object's members a reader reads; the kept
    // line never grows beyond `limit` bytes.
    LineReducer(std::span<const LineMember> members, std::size_t limit);

    // Starts a new line.
    void reset();
    // The next bytes of the line (without its line feed).
    void feed(std::string_view piece);
    // The line is complete.
    Outcome finish();
    // After finish() gave `reduced`: the kept line, followed in memory by
    // `padding` readable bytes.
    std::string_view line() const { return std::string_view(kept_.data(), keptSize_); }

    // Bytes held in memory now.
    std::size_t heldBytes() const { return kept_.capacity() + number_.capacity(); }

    static constexpr std::size_t padding = 64;

private:
    enum class State : std::uint8_t {
        start,              // before the top-level object
        value,              // a value must come
        firstKeyOrClose,    // after "{"
        key,                // after "," in an object
        colon,              // after a key
        firstValueOrClose,  // after "["
        afterValue,         // "," or a closing bracket
        done,               // after the top-level object: only white space
        string,
        number,
        atom,
        failed,
    };
    enum class Escape : std::uint8_t { none, backslash, hex };

    struct Frame {
        bool object = false;
        bool visited = false;  // an object the reader looks into: its members are kept
        bool anyKept = false;  // a member was written already
        int level = 0;
        std::span<const LineMember> members;
    };

    void fail(Outcome outcome);
    void keep(std::string_view bytes);
    void checkUtf8(const char* data, std::size_t size);
    // One byte outside strings, numbers and atoms.
    void structural(char c);
    void startValue(char c);
    void endValue();
    void endKey();
    void endNumber();
    void endAtom();
    // Consumes string bytes from `at`; returns where it stopped.
    std::size_t stringBytes(const char* data, std::size_t size, std::size_t at);
    void escapeByte(char c);

    std::span<const LineMember> top_;
    std::size_t limit_;
    std::size_t longestKey_ = 0;

    State state_ = State::start;
    Outcome failure_ = Outcome::broken;
    std::vector<Frame> frames_;
    // The value about to start: the member it is (or null) and its level.
    const LineMember* pending_ = nullptr;
    int pendingLevel_ = 0;

    // Inside a string.
    bool inKey_ = false;
    bool keyMatters_ = false;  // the key of a looked-into object, compared with the members
    bool keepString_ = false;  // the value is copied as written
    Escape escape_ = Escape::none;
    int hexLeft_ = 0;
    std::uint32_t unit_ = 0;
    bool needLow_ = false;  // a high surrogate in a key waits for its low half
    std::string key_;

    std::string number_;
    bool keepNumber_ = false;
    bool wanted_ = false;  // the scalar in progress is a kept member
    char atom_[6] = {};
    int atomSize_ = 0;

    unsigned char utf8Carry_[4] = {};
    int utf8CarrySize_ = 0;
    bool utf8Ok_ = true;

    std::string kept_;
    std::size_t keptSize_ = 0;
};

}  // namespace kestrovan
