/*
 * Reads one art file line by line into an ArtFile, or stops at the first fault. ArtFile::parse
 * cuts the text into lines and feeds them to a Reader, which tells header fields, frame fields and
 * rows apart by their content and by a small state. Reader::finish then checks that the parts
 * agree and builds the result. Inside, a fault travels as a thrown Fault that holds only a
 * message; parse catches it and adds the line number.
 */
#include "hibit/ArtFile.h"

#include "base/Utf8.h"
#include "hibit/Ramps.h"

#include <fmt/format.h>

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

namespace kestrovan {

std::string_view rawValue(BakeMode mode) {
    switch (mode) {
        case BakeMode::shade:
            return "shade";
        case BakeMode::white:
            return "white";
        case BakeMode::flat:
            return "flat";
        case BakeMode::hurt:
            return "hurt";
        case BakeMode::hurtFade:
            return "hurtFade";
    }
    // Reached only for a value that is none of the enumerators.
    return "shade";
}

std::optional<BakeMode> bakeModeFromRaw(std::string_view raw) {
    for (const BakeMode mode : allBakeModes) {
        if (rawValue(mode) == raw) {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view rawValue(RimLight::Side side) {
    return side == RimLight::Side::left ? "L" : "R";
}

std::optional<RimLight::Side> rimSideFromRaw(std::string_view raw) {
    if (raw == "L") {
        return RimLight::Side::left;
    }
    if (raw == "R") {
        return RimLight::Side::right;
    }
    return std::nullopt;
}

std::string ArtFileError::description() const {
    return fmt::format("art file line {}: {}", line, message);
}

namespace {

bool isUnicodeSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// An empty line is blank too. Bytes that are not UTF-8 make a line non-blank, so it goes on to be
// read as a field or a row instead of being skipped.
bool isBlank(std::string_view line) {
    while (!line.empty()) {
        char32_t code = 0;
        const std::size_t length = decodeUtf8(line, code);
        if (length == 0 || !isUnicodeSpace(code)) {
            return false;
        }
        line.remove_prefix(length);
    }
    return true;
}

// The character at the start of `row` as it is quoted in a message: the whole
// UTF-8 sequence, or the one byte as \xNN when the bytes are not UTF-8.
std::string characterAt(std::string_view row, std::size_t& length) {
    // `row` must not be empty, since row[0] is read when decoding fails. `length` returns the
    // number of bytes quoted, at least 1.
    char32_t code = 0;
    length = decodeUtf8(row, code);
    if (length == 0) {
        length = 1;
        return fmt::format("\\x{:02X}", static_cast<unsigned char>(row[0]));
    }
    return std::string(row.substr(0, length));
}

// Keeps empty fields, so there is at least one in the result: "a  b" split at a space gives "a",
// "" and "b". The views point into `text` and are valid only as long as it is.
std::vector<std::string_view> splitAt(std::string_view text, char separator) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Wants one dot with lower-case ASCII letters on both sides. "hero.idle" passes; "hero." and
// ".idle" fail on the dot's place, and "a.b.c" fails because its second dot is not a letter.
bool isName(std::string_view value) {
    const std::size_t dot = value.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == value.size()) {
        return false;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (i != dot && (value[i] < 'a' || value[i] > 'z')) {
            return false;
        }
    }
    return true;
}

// Made on first use and kept. With it strtod_l reads '.' as the decimal point whatever locale the
// process has set.
locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Carries no line number, because only parse keeps count of the lines.
struct Fault {
    std::string message;
};

// Checks the characters first and leaves overflow to from_chars. "-12" gives -12, while "", "-",
// "+5" and a number too large for 64 bits throw a Fault that names the field.
std::int64_t readInteger(std::string_view name, std::string_view value) {
    const bool negative = !value.empty() && value[0] == '-';
    const std::string_view digits = negative ? value.substr(1) : value;
    bool valid = !digits.empty();
    for (const char c : digits) {
        valid = valid && c >= '0' && c <= '9';
    }
    std::int64_t result = 0;
    if (valid) {
        const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), result);
        valid = error == std::errc() && end == value.data() + value.size();
    }
    if (!valid) {
        throw Fault{fmt::format("{} must be an integer, got \"{}\"", name, value)};
    }
    return result;
}

double readNumber(std::string_view name, std::string_view value) {
    // strtod_l needs a terminated string, which a view into the file does not provide.
    const std::string text(value);
    // strtod_l would skip leading white space, so a token that starts with it is refused before
    // the call.
    bool valid = !text.empty() && !isUnicodeSpace(static_cast<unsigned char>(text.front()));
    double result = 0;
    if (valid) {
        char* end = nullptr;
        result = strtod_l(text.c_str(), &end, cLocale());
        // The number has to use up the whole token, so "0.5x" fails. "inf" and "nan" do parse and
        // are refused by isfinite.
        valid = end == text.c_str() + text.size() && std::isfinite(result);
    }
    if (!valid) {
        throw Fault{fmt::format("{} must be a number, got \"{}\"", name, value)};
    }
    return result;
}

// What one frame block has given so far. The optionals tell a field not yet seen from one set to
// zero; finish demands mode, dx and dy, while rim and remap may stay absent.
struct FrameRecord {
    std::vector<std::string> rows;
    std::optional<BakeMode> mode;
    std::optional<std::int64_t> dx;
    std::optional<std::int64_t> dy;
    std::optional<RimLight> rim;
    std::optional<ArtRemap> remap;
};

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Takes the lines in file order through line() and gives the result through finish(). A field that
// comes twice keeps its later value.
class Reader {
public:
    void line(std::string_view text) {
        // The split at \n leaves the \r of a CRLF line end in place, where it would stick to the
        // last value or to the row.
        if (!text.empty() && text.back() == '\r') {
            text.remove_suffix(1);
        }
        // Has to be tested before the comments, as the marker starts with '#' too. It leaves the
        // state alone, so unlike a comment it does not end a frame's rows.
        if (text == ArtFile::cleanedMarker) {
            cleaned_ = true;
        } else if (text.starts_with('#') || isBlank(text)) {
            // A comment or blank line ends the rows of a frame. Before the first row it changes
            // nothing, so a frame's fields may have gaps between them.
            if (state_ == State::inRows) {
                state_ = State::outside;
            }
        } else if (text.find(' ') != std::string_view::npos) {
            // A space alone makes a line a field, so a row cannot hold one and a key without a
            // value is read as a row. It also gives field() at least two tokens, which is why
            // values.front() can be read there without a test.
            field(text);
        } else {
            row(text);
        }
    }

    // Checks what a single line cannot show: that the required fields are there, the counts agree
    // and each frame is complete. parse calls it after the last line, so its faults carry that
    // line's number.
    ArtFile finish() const {
        for (const auto& [present, key] : {std::pair{name_.has_value(), "name"},
                                           {size_.has_value(), "size"},
                                           {frameCount_.has_value(), "frames"},
                                           {durations_.has_value(), "durations"},
                                           {anchor_.has_value(), "anchor"},
                                           {alpha_.has_value(), "alpha"}}) {
            if (!present) {
                throw Fault{fmt::format("missing header field \"{}\"", key)};
            }
        }
        const std::int64_t count = *frameCount_;
        if (static_cast<std::int64_t>(frames_.size()) != count) {
            throw Fault{fmt::format("frames says {}, found {}", count, frames_.size())};
        }
        // A durations line holds at least one value, so this also refuses a file without frames:
        // "frames 0" passes the check above and fails here.
        if (static_cast<std::int64_t>(durations_->size()) != count) {
            throw Fault{fmt::format("durations has {} entries for {} frames", durations_->size(), count)};
        }
        for (const std::int64_t duration : *durations_) {
            if (duration < 1) {
                throw Fault{"durations must be at least 1 step"};
            }
        }
        // hitAt counts from 0: with 4 frames, 0 to 3 are accepted.
        if (hitAt_ && (*hitAt_ < 0 || *hitAt_ >= count)) {
            throw Fault{fmt::format("hitAt {} outside the animation", *hitAt_)};
        }
        ArtFile file;
        file.name = *name_;
        file.cleaned = cleaned_;
        ArtAnimation& animation = file.animation;
        for (std::size_t i = 0; i < frames_.size(); ++i) {
            const FrameRecord& record = frames_[i];
            for (const auto& [present, key] : {std::pair{record.mode.has_value(), "mode"},
                                               {record.dx.has_value(), "dx"},
                                               {record.dy.has_value(), "dy"}}) {
                if (!present) {
                    throw Fault{fmt::format("frame {} is missing \"{}\"", i, key)};
                }
            }
            // The height can be judged only now that the frame's rows are all in.
            if (static_cast<std::int64_t>(record.rows.size()) != size_->height) {
                throw Fault{fmt::format("frame {} has {} rows, expected {}", i, record.rows.size(), size_->height)};
            }
            animation.frames.push_back(
                ArtFrame{record.rows, *record.mode, *record.dx, *record.dy, record.rim, record.remap});
        }
        animation.durations = *durations_;
        animation.anchor = *anchor_;
        animation.hitAt = hitAt_;
        animation.alpha = *alpha_;
        animation.width = size_->width;
        animation.height = size_->height;
        return file;
    }

private:
    // outside: no frame block is open, so fields belong to the header and rows are refused.
    // beforeRows: a frame has begun and takes its fields. inRows: it has rows, and further fields
    // are refused.
    enum class State { outside, beforeRows, inRows };

    // Hands a field to the header or to the open frame, depending on the state. "frame" is looked
    // at first because it is valid in each state: it closes the block before it and opens the
    // next.
    void field(std::string_view text) {
        std::vector<std::string_view> tokens = splitAt(text, ' ');
        const std::string_view key = tokens.front();
        const std::vector<std::string_view> values(tokens.begin() + 1, tokens.end());
        if (key == "frame") {
            const std::int64_t number = readInteger("frame", values.front());
            // Frames are numbered from 0 without gaps or repeats: after two frames, only "frame 2"
            // is accepted.
            if (number != static_cast<std::int64_t>(frames_.size())) {
                throw Fault{fmt::format("frame {} out of order, expected {}", values.front(), frames_.size())};
            }
            frames_.emplace_back();
            state_ = State::beforeRows;
        } else if (state_ == State::outside) {
            headerField(key, values);
        } else if (state_ == State::inRows) {
            throw Fault{fmt::format("field \"{}\" after rows", key)};
        } else {
            frameField(frames_.back(), key, values);
        }
    }

    void headerField(std::string_view key, const std::vector<std::string_view>& values) {
        if (key == "name") {
            if (!isName(values.front())) {
                throw Fault{fmt::format("name must be <sprite>.<animation>, got \"{}\"", values.front())};
            }
            name_ = std::string(values.front());
        } else if (key == "size") {
            if (values.size() != 2) {
                throw Fault{"size must be \"<width> <height>\""};
            }
            const std::int64_t width = readInteger("size", values[0]);
            size_ = Size{width, readInteger("size", values[1])};
        } else if (key == "frames") {
            frameCount_ = readInteger("frames", values.front());
        } else if (key == "durations") {
            std::vector<std::int64_t> durations;
            for (const std::string_view value : values) {
                durations.push_back(readInteger("durations", value));
            }
            durations_ = std::move(durations);
        } else if (key == "anchor") {
            if (values.size() != 2) {
                throw Fault{"anchor must be \"<x> <y>\""};
            }
            const std::int64_t x = readInteger("anchor", values[0]);
            anchor_ = ArtPoint{x, readInteger("anchor", values[1])};
        } else if (key == "hitAt") {
            hitAt_ = readInteger("hitAt", values.front());
        } else if (key == "alpha") {
            alpha_ = readNumber("alpha", values.front());
        } else {
            throw Fault{fmt::format("unknown header field \"{}\"", key)};
        }
    }

    static void frameField(FrameRecord& frame, std::string_view key, const std::vector<std::string_view>& values) {
        if (key == "mode") {
            const std::optional<BakeMode> mode = bakeModeFromRaw(values.front());
            // bakeModeFromRaw knows hurt and hurtFade as well, so these run-time modes have to be
            // turned down here.
            if (!mode || (*mode != BakeMode::shade && *mode != BakeMode::white && *mode != BakeMode::flat)) {
                throw Fault{fmt::format("mode must be shade, white, flat, got \"{}\"", values.front())};
            }
            frame.mode = mode;
        } else if (key == "dx") {
            frame.dx = readInteger("dx", values.front());
        } else if (key == "dy") {
            frame.dy = readInteger("dy", values.front());
        } else if (key == "rim") {
            std::optional<RimLight::Side> side;
            std::optional<RGBA> colour;
            // With a wrong number of values both optionals stay empty, so one message covers that
            // case and a side or colour that does not parse. A bad alpha gets its own message from
            // readNumber.
            if (values.size() == 3) {
                side = rimSideFromRaw(values[0]);
                colour = RGBA::parse(values[1]);
            }
            if (!side || !colour) {
                throw Fault{"rim must be \"<L|R> #rrggbb <alpha>\""};
            }
            frame.rim = RimLight{*side, *colour, readNumber("rim alpha", values[2])};
        } else if (key == "remap") {
            ArtRemap remap;
            for (const std::string_view value : values) {
                const std::vector<std::string_view> fields = splitAt(value, '=');
                // The order matters: the sizes are tested before fields[0][0] and fields[1] are
                // read. "a=b=c" splits into three fields and is refused.
                const bool valid = fields.size() == 2 && fields[0].size() == 1 &&
                                   Ramps::materials().contains(fields[0][0]) &&
                                   Ramps::named().contains(std::string(fields[1]));
                if (!valid) {
                    throw Fault{fmt::format("remap \"{}\" names an unknown ramp", value)};
                }
                // A letter given twice keeps the later ramp.
                remap.insert_or_assign(fields[0][0], Ramps::named().at(std::string(fields[1])));
            }
            // A field line has at least one value, so the remap stored here has at least one
            // entry.
            frame.remap = std::move(remap);
        } else {
            throw Fault{fmt::format("unknown frame field \"{}\"", key)};
        }
    }

    void row(std::string_view text) {
        // A row that follows a blank line or comment within a frame's rows ends up here too, as
        // those close the block.
        if (state_ == State::outside) {
            throw Fault{fmt::format("row outside a frame: \"{}\"", text)};
        }
        const std::set<char>& keys = Ramps::knownKeys();
        // The characters are checked before the width, so a stray multi-byte character is reported
        // as itself and not as a wrong width caused by its extra bytes.
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (!keys.contains(text[i])) {
                std::size_t length = 0;
                throw Fault{fmt::format("unknown key \"{}\" in row", characterAt(text.substr(i), length))};
            }
        }
        // Bytes equal pixels here, since each character has just passed as a one-byte key.
        if (size_ && static_cast<std::int64_t>(text.size()) != size_->width) {
            throw Fault{fmt::format("row width {}, expected {}", text.size(), size_->width)};
        }
        frames_.back().rows.emplace_back(text);
        state_ = State::inRows;
    }

    State state_ = State::outside;
    bool cleaned_ = false;
    // These stay empty until their line has been read. finish reports the ones still empty, except
    // hitAt_, which is optional.
    std::optional<std::string> name_;
    std::optional<Size> size_;
    std::optional<std::int64_t> frameCount_;
    std::optional<std::vector<std::int64_t>> durations_;
    std::optional<ArtPoint> anchor_;
    std::optional<std::int64_t> hitAt_;
    std::optional<double> alpha_;
    // In file order. The last entry is the frame being filled, and the size is the number the next
    // "frame" line must give.
    std::vector<FrameRecord> frames_;
};

}  // namespace

ArtFileResult ArtFile::parse(std::string_view text) {
    Reader reader;
    // Declared outside the try block so that the handler can still read the number of the line at
    // fault.
    std::int64_t number = 0;
    try {
        std::size_t start = 0;
        while (true) {
            ++number;
            const std::size_t end = text.find('\n', start);
            // What follows the last newline counts as a line, even when empty: a file of 40 lines
            // that each end in a newline reaches number 41.
            if (end == std::string_view::npos) {
                reader.line(text.substr(start));
                break;
            }
            reader.line(text.substr(start, end - start));
            start = end + 1;
        }
        return reader.finish();
    } catch (const Fault& fault) {
        return ArtFileError{number, fault.message};
    }
}

}  // namespace kestrovan
