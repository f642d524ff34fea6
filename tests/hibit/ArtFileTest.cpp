/*
 * Pins down the text format of art files: what ArtFile::parse accepts, the values it yields, and
 * the exact message and line number for each refusal tested. Most tests start from one small valid
 * file, change it by line number through minimalWith, and either compare the parsed result or the
 * error. Because an error carries its line, the position of a line in the changed text is part of
 * what is tested.
 */
#include "hibit/ArtFile.h"
#include "hibit/Ramps.h"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

// GoogleTest finds this by argument-dependent lookup, so it has to stand in the namespace of
// ArtFileError; inside the unnamed namespace below it would not be found.
void PrintTo(const ArtFileError& error, std::ostream* out) {
    *out << error.description();
}

namespace {

// The numbers at the side are the line numbers used as keys in minimalWith and, as long as no
// change adds or removes lines, in the expected errors. Moving a line here shifts the tables
// below.
const std::vector<std::string> minimalLines = {
    "name hero.idle",  // 1
    "size 3 2",        // 2
    "frames 1",        // 3
    "durations 1",     // 4
    "anchor 1 2",      // 5
    "alpha 1",         // 6
    "",                // 7
    "frame 0",         // 8
    "mode shade",      // 9
    "dx 0",            // 10
    "dy 0",            // 11
    "RRR",             // 12
    "r.K",             // 13
};

// The minimal file with some lines replaced (the replacement may hold several
// lines) or, for nullopt, removed; numbered as in minimalLines.
std::string minimalWith(const std::map<int, std::optional<std::string>>& changes = {}) {
    std::string text;
    for (int number = 1; number <= static_cast<int>(minimalLines.size()); ++number) {
        std::optional<std::string> line = minimalLines[number - 1];
        if (const auto change = changes.find(number); change != changes.end()) {
            line = change->second;
        }
        if (line) {
            // The break goes before a line rather than after it, so the text ends without one and
            // its last line is the last row.
            text += (text.empty() ? "" : "\n") + *line;
        }
    }
    return text;
}

// Unwraps a result that should be good. ASSERT macros need a function returning void, so a refusal
// is recorded with ADD_FAILURE and an empty ArtFile is returned; the caller goes on and may then
// report follow-up failures.
ArtFile parsed(const std::string& text) {
    const ArtFileResult result = ArtFile::parse(text);
    if (const ArtFileError* error = result.error()) {
        ADD_FAILURE() << error->description();
        return {};
    }
    return *result.file();
}

TEST(ArtFile, ReadsTheMinimalFile) {
    ArtFile expected;
    expected.name = "hero.idle";
    expected.animation.frames = {ArtFrame{{"RRR", "r.K"}, BakeMode::shade, 0, 0, std::nullopt, std::nullopt}};
    expected.animation.durations = {1};
    expected.animation.anchor = {1, 2};
    expected.animation.alpha = 1;
    expected.animation.width = 3;
    expected.animation.height = 2;
    EXPECT_EQ(parsed(minimalWith()), expected);

    std::string crlf = minimalWith();
    // After the insertion the line break sits at i + 1, so the search resumes at i + 2; starting
    // any earlier would find the same break again and never end.
    for (std::size_t i = crlf.find('\n'); i != std::string::npos; i = crlf.find('\n', i + 2)) {
        crlf.insert(i, "\r");
    }
    EXPECT_EQ(parsed(crlf + "\r\n"), expected);
}

TEST(ArtFile, ReadsEveryField) {
    // Packs the tolerated oddities into one file: extra words after the first value of frames and
    // hitAt, leading zeros, and blank or comment lines between a frame line and its fields. The
    // blank line after the last rows closes the frame, which is why alpha may follow as a header
    // field again.
    const ArtFile file = parsed(minimalWith({
        {3, "frames 2 9"},
        {4, "durations 3 01"},
        {5, "anchor -9223372036854775808 9223372036854775807"},
        {6, "alpha 0.25\nhitAt 1 x"},
        {11, "dy -4\nrim R #A0b0C0 -0.5\nremap R=RH A=A R=GM"},
        {13, "r.K\nframe 01\n# cleaned\n\n# comment\n   \nmode flat\nmode white\ndx 5\ndy 6\n1$&\n~:*\n\nalpha 2"},
    }));
    const ArtAnimation& animation = file.animation;
    EXPECT_TRUE(file.cleaned);
    ASSERT_EQ(animation.frames.size(), 2u);
    EXPECT_EQ(animation.durations, (std::vector<std::int64_t>{3, 1}));
    // The two ends of the 64-bit range must survive; one more than the maximum is refused in the
    // table of faults.
    EXPECT_EQ(animation.anchor,
              (ArtPoint{std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}));
    EXPECT_EQ(animation.hitAt, 1);
    EXPECT_EQ(animation.alpha, 2);  // the later alpha line wins

    const ArtFrame& first = animation.frames[0];
    EXPECT_EQ(first.dy, -4);
    EXPECT_EQ(first.rim, (RimLight{RimLight::Side::right, RGBA(0xa0, 0xb0, 0xc0, 255), -0.5}));
    // R is mapped twice and the later pair wins, so it ends at GM rather than RH. Mapping A to
    // itself is allowed and kept as an entry.
    EXPECT_EQ(first.remap, (ArtRemap{{'R', Ramps::named().at("GM")}, {'A', Ramps::named().at("A")}}));

    const ArtFrame& second = animation.frames[1];
    // Mode is given twice as well, flat and then white, and the last one counts.
    EXPECT_EQ(second.mode, BakeMode::white);
    EXPECT_EQ(second.dx, 5);
    EXPECT_EQ(second.rows, (std::vector<std::string>{"1$&", "~:*"}));
    // The rim and remap of frame 0 do not carry over to the next frame.
    EXPECT_FALSE(second.rim);
    EXPECT_FALSE(second.remap);
}

TEST(ArtFile, ReadsNumbersAsTheCLibraryDoes) {
    // Hexadecimal floats, a leading plus and a missing leading zero are accepted, and a value too
    // small to represent becomes 0. Alpha has no range check here: -3 and 100 both pass.
    const std::pair<std::string, double> accepted[] = {
        {"0.5", 0.5}, {"-3", -3}, {"1e2", 100}, {"+0.5", 0.5}, {"0x1p-2", 0.25}, {".5", 0.5}, {"1e-400", 0},
    };
    for (const auto& [value, number] : accepted) {
        EXPECT_EQ(parsed(minimalWith({{6, "alpha " + value}})).animation.alpha, number) << value;
    }
    // Stricter than strtod, which would accept nan and inf, skip a leading tab and stop quietly
    // after the 1 in "1e" or "1,5". Here the whole value must be used up and the result finite, so
    // 1e999 is refused for overflow.
    for (const std::string value : {"nan", "inf", "-infinity", "1e999", "", "1,5", "\t1", "1\t", "0.5x", "1e"}) {
        const ArtFileResult result = ArtFile::parse(minimalWith({{6, "alpha " + value}}));
        ASSERT_TRUE(result.error()) << value;
        EXPECT_EQ(*result.error(), (ArtFileError{6, "alpha must be a number, got \"" + value + "\""}));
    }
}

TEST(ArtFile, MarkerAndBlankLinesAndRowsBeforeTheSize) {
    // The marker keeps the rows going; anything else between rows ends the frame.
    EXPECT_TRUE(parsed(minimalWith({{12, "RRR\n# cleaned"}})).cleaned);
    // Without the space after the sign this is an ordinary comment and does not set the flag.
    EXPECT_FALSE(parsed(minimalWith({{7, "#cleaned"}})).cleaned);
    // One trailing space is enough to make it an ordinary comment, which ends the frame. The
    // inserted line moves "r.K" from 13 to 14, where it now belongs to no frame.
    EXPECT_EQ(*ArtFile::parse(minimalWith({{12, "RRR\n# cleaned "}})).error(),
              (ArtFileError{14, "row outside a frame: \"r.K\""}));
    EXPECT_EQ(*ArtFile::parse(minimalWith({{12, "RRR\n \t "}})).error(),
              (ArtFileError{14, "row outside a frame: \"r.K\""}));

    // A row read before the size line is never measured.
    const ArtFile early = parsed(minimalWith({{2, std::nullopt}, {13, "r.\n\nsize 3 2"}}));
    EXPECT_EQ(early.animation.frames[0].rows[1], "r.");
}

// Covers faults found while reading, which carry the line they occur on, and faults that can only
// be known at the end of the text, which carry the last line.
TEST(ArtFile, RefusesTheFirstFaultWithItsLine) {
    struct Case {
        std::map<int, std::optional<std::string>> changes;
        std::int64_t line;
        std::string message;
    };
    // Bad row keys are shown as whole characters: the two bytes c3 a9 appear as one, while a byte
    // that is not valid UTF-8 is written as an escape. Among the end checks, missing header fields
    // are named in file order, and a wrong frame count is reported before a wrong number of
    // durations.
    const Case cases[] = {
        {{{1, "RRR"}}, 1, "row outside a frame: \"RRR\""},
        {{{12, "RRR\n"}}, 14, "row outside a frame: \"r.K\""},
        {{{13, "r.H"}}, 13, "unknown key \"H\" in row"},
        {{{13, "r\xc3\xa9K"}}, 13, "unknown key \"\xc3\xa9\" in row"},
        {{{13, "r\xffK"}}, 13, "unknown key \"\\xFF\" in row"},
        {{{13, "r.K\r\r"}}, 13, "unknown key \"\r\" in row"},  // only one carriage return goes
        {{{13, "r."}}, 13, "row width 2, expected 3"},
        {{{8, "frame 1"}}, 8, "frame 1 out of order, expected 0"},
        {{{13, "r.K\nframe +1"}}, 14, "frame must be an integer, got \"+1\""},
        {{{13, "r.K\nframe 2"}}, 14, "frame 2 out of order, expected 1"},
        {{{13, "r.K\nmode flat"}}, 14, "field \"mode\" after rows"},
        {{{9, "alpha 1"}}, 9, "unknown frame field \"alpha\""},
        {{{6, "alpha 1\ncolour red"}}, 7, "unknown header field \"colour\""},
        {{{1, "name Hero.idle"}}, 1, "name must be <sprite>.<animation>, got \"Hero.idle\""},
        {{{1, "name heroidle"}}, 1, "name must be <sprite>.<animation>, got \"heroidle\""},
        {{{1, "name hero.idle.x"}}, 1, "name must be <sprite>.<animation>, got \"hero.idle.x\""},
        {{{1, "name .idle"}}, 1, "name must be <sprite>.<animation>, got \".idle\""},
        {{{2, "size 3  2"}}, 2, "size must be \"<width> <height>\""},
        {{{2, "size 3 x"}}, 2, "size must be an integer, got \"x\""},
        {{{4, "durations 1 "}}, 4, "durations must be an integer, got \"\""},
        {{{5, "anchor 1"}}, 5, "anchor must be \"<x> <y>\""},
        {{{5, "anchor 1 9223372036854775808"}}, 5, "anchor must be an integer, got \"9223372036854775808\""},
        {{{6, "hitAt 1.0"}}, 6, "hitAt must be an integer, got \"1.0\""},
        {{{9, "mode hurt"}}, 9, "mode must be shade, white, flat, got \"hurt\""},
        {{{10, "dx - 1"}}, 10, "dx must be an integer, got \"-\""},
        {{{11, "dy 0x1"}}, 11, "dy must be an integer, got \"0x1\""},
        {{{11, "rim L #ffffff"}}, 11, "rim must be \"<L|R> #rrggbb <alpha>\""},
        {{{11, "rim l #ffffff 1"}}, 11, "rim must be \"<L|R> #rrggbb <alpha>\""},
        {{{11, "rim L #fffff 1"}}, 11, "rim must be \"<L|R> #rrggbb <alpha>\""},
        {{{11, "rim L #ffffff nan"}}, 11, "rim alpha must be a number, got \"nan\""},
        {{{11, "remap R==RH"}}, 11, "remap \"R==RH\" names an unknown ramp"},
        {{{11, "remap R=RH r=RH"}}, 11, "remap \"r=RH\" names an unknown ramp"},
        {{{11, "remap RH=R"}}, 11, "remap \"RH=R\" names an unknown ramp"},
        {{{11, "remap R=XX"}}, 11, "remap \"R=XX\" names an unknown ramp"},
        {{{11, "remap E=R"}}, 11, "remap \"E=R\" names an unknown ramp"},
        {{{11, "remap "}}, 11, "remap \"\" names an unknown ramp"},
        {{{11, "remap R"}}, 11, "remap \"R\" names an unknown ramp"},
        // End of text, reported on the last line.
        {{{1, std::nullopt}}, 12, "missing header field \"name\""},
        {{{2, std::nullopt}, {6, std::nullopt}}, 11, "missing header field \"size\""},
        {{{3, std::nullopt}}, 12, "missing header field \"frames\""},
        {{{4, std::nullopt}}, 12, "missing header field \"durations\""},
        {{{5, std::nullopt}}, 12, "missing header field \"anchor\""},
        {{{6, std::nullopt}}, 12, "missing header field \"alpha\""},
        {{{13, "r.K\n"}, {6, std::nullopt}}, 13, "missing header field \"alpha\""},  // the empty last line counts
        {{{3, "frames 2"}}, 13, "frames says 2, found 1"},
        {{{3, "frames 2"}, {4, "durations 1 1"}}, 13, "frames says 2, found 1"},
        {{{4, "durations 1 1"}}, 13, "durations has 2 entries for 1 frames"},
        {{{4, "durations 0"}}, 13, "durations must be at least 1 step"},
        {{{4, "durations -9223372036854775808"}}, 13, "durations must be at least 1 step"},
        {{{6, "alpha 1\nhitAt 1"}}, 14, "hitAt 1 outside the animation"},
        {{{6, "alpha 1\nhitAt -1"}}, 14, "hitAt -1 outside the animation"},
        {{{9, std::nullopt}, {10, std::nullopt}}, 11, "frame 0 is missing \"mode\""},
        {{{10, std::nullopt}, {11, std::nullopt}}, 11, "frame 0 is missing \"dx\""},
        {{{11, std::nullopt}}, 12, "frame 0 is missing \"dy\""},
        {{{13, std::nullopt}}, 12, "frame 0 has 1 rows, expected 2"},
        {{{3, "frames 2"}, {4, "durations 1 1"}, {13, "r.K\nframe 1\nmode flat\ndx 0\ndy 0\nRRR"}},
         18,
         "frame 1 has 1 rows, expected 2"},
        // The first fault wins over later ones and over the end checks.
        {{{6, std::nullopt}, {9, "RRH"}}, 8, "unknown key \"H\" in row"},
    };
    for (const Case& c : cases) {
        const std::string text = minimalWith(c.changes);
        const ArtFileResult result = ArtFile::parse(text);
        // Stops before the dereference below, which would be invalid if the text had been
        // accepted.
        ASSERT_TRUE(result.error()) << text;
        EXPECT_EQ(*result.error(), (ArtFileError{c.line, c.message})) << text;
    }
}

TEST(ArtFile, ErrorTextNamesTheLine) {
    EXPECT_EQ((ArtFileError{7, "durations must be at least 1 step"}).description(),
              "art file line 7: durations must be at least 1 step");
    EXPECT_EQ(*ArtFile::parse("").error(), (ArtFileError{1, "missing header field \"name\""}));
    // Two line breaks make three lines, the last one empty, and an empty text still counts as one
    // line; so the reported number is never 0.
    EXPECT_EQ(*ArtFile::parse("\n\n").error(), (ArtFileError{3, "missing header field \"name\""}));
}

// A height of 0 asks for 0 rows, so the frame is complete without one. The library tests use such
// a file as art that loads but cannot be baked.
TEST(ArtFile, AcceptsFramesWithoutRows) {
    const ArtFile file =
        parsed("name a.b\nsize 0 0\nframes 1\ndurations 1\nanchor 0 0\nalpha 1\nframe 0\nmode flat\ndx 0\ndy 0\n");
    ASSERT_EQ(file.animation.frames.size(), 1u);
    EXPECT_TRUE(file.animation.frames[0].rows.empty());
}

TEST(BakeMode, RawValues) {
    // Round trip over the modes: a raw value must lead back to the mode it came from, so two modes
    // cannot share a name.
    for (const BakeMode mode : allBakeModes) {
        EXPECT_EQ(bakeModeFromRaw(rawValue(mode)), mode);
    }
    EXPECT_EQ(rawValue(BakeMode::hurtFade), "hurtFade");
    // Names are matched with their exact case.
    EXPECT_FALSE(bakeModeFromRaw("Shade"));
    EXPECT_EQ(rimSideFromRaw("L"), RimLight::Side::left);
    EXPECT_EQ(rawValue(RimLight::Side::right), "R");
}

}  // namespace
}  // namespace kestrovan
