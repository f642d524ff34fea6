/*
 * Checks the reading state kept for each agent and the JSON file that stores it. The state joins
 * cursors, which belong to transcripts and outlive a day, with counters that startDay() clears
 * when the date changes. AgentsFile turns a map of such states into one line of sorted JSON and
 * back; write() and read() do the same through a file. Decoding accepts any valid spelling of a
 * version 2 file, but one bad member makes the whole file read as no states. Most file tests share
 * busyState(), so changing its values means changing the literal JSON texts as well.
 */
#include "agents/ReadState.h"

#include "TranscriptFolder.h"
#include "agents/AgentsFile.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <sstream>

namespace kestrovan {
namespace {

using namespace std::string_literals;
using testing::at;

// A state with every optional member present. The total is the sum of the counted entries, 1000 +
// 234 = 1234, and the fractions .25 and .5 are exact in binary, so the instants survive the trip
// through JSON numbers unchanged.
ReadState busyState() {
    ReadState state;
    // The Cursor values stand in the order file number, size, modified, offset, held back, as the
    // encoded text further down shows; size and offset are both plain numbers and easily swapped.
    state.cursors.insert_or_assign("0123456789abcdef0123456789abcdef",
                                   ReadState::Cursor{42, 1000, at("2026-03-01T09:00:00.25Z"), 900, true});
    state.day = "2026-03-01";
    state.totalToday = 1234;
    state.lastTokensAt = at("2026-03-01T08:59:58.5Z");
    state.counted = {{"m1|r1", 1000}, {"m2|r1", 234}};
    state.unknownLinesToday = 2;
    state.recordsToday = 7;
    return state;
}

// Sixteen bytes at two lower-case hex digits each make 32 characters. Names differing only in case
// need different keys, and the same name has to give the same key each time, or a stored cursor
// would not be found again.
TEST(ReadStateTest, KeysAreShortHexDigestsOfTheName) {
    // SHA-256("rollout-a.jsonl") begins with these 16 bytes.
    const std::string key = ReadState::key("rollout-a.jsonl");
    EXPECT_EQ(key.size(), 32u);
    EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(ReadState::key(""), "e3b0c44298fc1c149afbf4c8996fb924");
    EXPECT_NE(ReadState::key("Session.jsonl"), ReadState::key("session.jsonl"));
    EXPECT_EQ(ReadState::key("projects/a/b.jsonl"), ReadState::key("projects/a/b.jsonl"));
}

TEST(ReadStateTest, DayFollowsTheCalendarsTimeZone) {
    const auto instant = at("2026-03-01T23:30:00Z");
    // 23:30 UTC is already 01:30 on the next day two hours further east, so one instant belongs to
    // two different days.
    EXPECT_EQ(ReadState::dayOf(instant, Calendar::utc()), "2026-03-01");
    const auto east = Calendar::named("Etc/GMT-2");  // two hours east of UTC
    ASSERT_TRUE(east.has_value());
    EXPECT_EQ(ReadState::dayOf(instant, *east), "2026-03-02");
    const auto berlin = Calendar::named("Europe/Berlin");
    ASSERT_TRUE(berlin.has_value());
    // The offset has to be the one in force at the instant itself: 22:30 UTC becomes 00:30 on the
    // 2nd in July, but only 23:30 on the 1st in January.
    EXPECT_EQ(ReadState::dayOf(at("2026-07-01T22:30:00Z"), *berlin), "2026-07-02");  // summer time, +2
    EXPECT_EQ(ReadState::dayOf(at("2026-01-01T22:30:00Z"), *berlin), "2026-01-01");  // winter time, +1
    EXPECT_FALSE(Calendar::named("Nowhere/Atlantis").has_value());
}

TEST(ReadStateTest, CurrentCalendarFollowsTheTzVariable) {
    // The leading colon is an accepted form of TZ and must not become part of the identifier.
    testing::TempEnvironmentVariable zone("TZ", ":Asia/Tokyo");
    EXPECT_EQ(Calendar::current().identifier(), "Asia/Tokyo");
    zone.set("Nowhere/Atlantis");
    // Which calendar replaces an unusable name is left open; the name just must not be passed on.
    EXPECT_NE(Calendar::current().identifier(), "Nowhere/Atlantis");
}

TEST(ReadStateTest, StartDayResetsCountersButKeepsCursors) {
    ReadState state = busyState();
    // Starting the day that is already running changes nothing, so the call can be repeated
    // without losing counts.
    state.startDay("2026-03-01");
    EXPECT_EQ(state, busyState());

    state.startDay("2026-03-02");
    // Only the cursors and the new day are filled in, so the other fields must be back at their
    // defaults, including lastTokensAt and the counted ids.
    ReadState expected;
    expected.cursors = busyState().cursors;
    expected.day = "2026-03-02";
    EXPECT_EQ(state, expected);
}

// Three unknown lines and no record look unrecognized; a single record is enough to clear that,
// however many unknown lines there are.
TEST(ReadStateTest, LooksUnrecognizedOnlyWithUnknownLinesAndNoRecord) {
    ReadState state;
    EXPECT_FALSE(state.looksUnrecognized());
    state.unknownLinesToday = 3;
    EXPECT_TRUE(state.looksUnrecognized());
    state.recordsToday = 1;
    EXPECT_FALSE(state.looksUnrecognized());
}

// Absent optional members, here day and lastTokensAt, are left out rather than written as null,
// while empty maps and zero counters are written.
TEST(AgentsFileTest, FreshStateHasExactBytes) {
    EXPECT_EQ(
        AgentsFile::encode({{Agent::codex, ReadState()}}),
        R"({"states":{"codex":{"counted":{},"cursors":{},"recordsToday":0,"totalToday":0,"unknownLinesToday":0}},"version":2})");
    EXPECT_EQ(AgentsFile::encode({}), R"({"states":{},"version":2})");
}

TEST(AgentsFileTest, BusyStatesRoundTripSorted) {
    const std::map<Agent, ReadState> states{{Agent::codex, busyState()}, {Agent::claudeCode, ReadState()}};
    const std::string bytes = AgentsFile::encode(states);
    EXPECT_EQ(bytes.find('\n'), std::string::npos);
    // find() gives npos, the largest value, for a missing name, so this also fails if claudeCode
    // is not written at all.
    EXPECT_LT(bytes.find("\"claudeCode\""), bytes.find("\"codex\""));
    EXPECT_NE(bytes.find(R"("fileNumber":42,"heldBack":true,"modified":1772355600.25,"offset":900,"size":1000)"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(R"("lastTokensAt":1772355598.5)"), std::string::npos) << bytes;
    EXPECT_EQ(AgentsFile::decode(bytes), states);
}

TEST(AgentsFileTest, WrittenPieceByPieceAsTheJsonTreeWouldBe) {
    // Ids with escapes, control characters and non-ASCII text, extreme
    // numbers, instants before 1970 and with odd fractions, optional members absent.
    ReadState odd = busyState();
    // The s suffix on the second key keeps its NUL; as a plain literal the key would end after
    // "nul".
    odd.counted = {{"quote\"back\\slash", -5},
                   {"nul\0tab\tline\n\x01\x1f"s, INT64_MAX},
                   {"caf\xc3\xa9 \xf0\x9f\x90\x89 \x7f", INT64_MIN},
                   {"", 0}};
    // Entered before "x" although it sorts after it (0x7e against 0x78), so the writer cannot rely
    // on the order of insertion.
    odd.cursors.insert_or_assign(
        "~", ReadState::Cursor{UINT64_MAX, 0, at("1969-12-31T23:59:59.999999999Z"), UINT64_MAX, false});
    odd.cursors.insert_or_assign("x", ReadState::Cursor{0, 7, at("2026-03-01T09:00:00.1Z"), 3, true});
    odd.lastTokensAt = at("2026-03-01T08:59:58.333333333Z");
    ReadState sparse;
    sparse.day = "2026-03-02";
    sparse.recordsToday = -1;
    for (const auto& states : {std::map<Agent, ReadState>{{Agent::codex, odd}, {Agent::claudeCode, sparse}},
                               std::map<Agent, ReadState>{{Agent::claudeCode, busyState()}}}) {
        // The reference is built as a JSON tree and dumped, so escapes and number formats have to
        // match the library's to the byte.
        Json tree = Json::object();
        for (const auto& [agent, state] : states) {
            tree["states"][std::string(rawValue(agent))] = state;
        }
        tree["version"] = AgentsFile::version;
        EXPECT_EQ(AgentsFile::encode(states), tree.dump());
    }

    // Text that is not UTF-8 cannot be written, and the file stays as it was.
    testing::TranscriptFolder folder;
    const auto location = folder.path("agents.json");
    // write() gives a value that tests true on failure, so ASSERT_FALSE here means that the file
    // was written.
    ASSERT_FALSE(AgentsFile::write({{Agent::codex, busyState()}}, location));
    ReadState broken;
    broken.counted.insert_or_assign("bad \xff byte", 1);
    EXPECT_TRUE(AgentsFile::write({{Agent::codex, broken}}, location));
    EXPECT_EQ(AgentsFile::read(location), (std::map<Agent, ReadState>{{Agent::codex, busyState()}}));
}

TEST(AgentsFileTest, ReadsTheSameStatesFromEveryValidSpelling) {
    // Member order, white space, integral numbers written as fractions,
    // repeated members (the last one counts), unknown members and nulls.
    const std::string cursor = R"("0123456789abcdef0123456789abcdef")";
    // Adjacent literals and + build one spelling from several pieces; only a comma outside the
    // quotes starts the next. In the third, 2.34e2 stands for 234 and 9e2 for 900. In the fourth,
    // the repeated totalToday reads 5, then 1234, and version 1, then 2.
    const std::string spellings[] = {
        AgentsFile::encode({{Agent::codex, busyState()}}),
        R"({"version":2,"states":{"codex":{"unknownLinesToday":2,"totalToday":1234,"recordsToday":7,)"
        R"("lastTokensAt":1772355598.5,"day":"2026-03-01","cursors":{)" +
            cursor +
            R"(:{"size":1000,"offset":900,"modified":1772355600.25,"heldBack":true,"fileNumber":42}},)"
            R"("counted":{"m2|r1":234,"m1|r1":1000}}}})",
        "{ \"states\" : {\n \"codex\" : { \"counted\" : { \"m1|r1\" : 1000.0 , \"m2|r1\" : 2.34e2 },\n"
        "\"cursors\":{" +
            cursor +
            ":{\"fileNumber\":42.0,\"heldBack\":true,\"modified\":1772355600.25,\"offset\":9e2,\"size\":1000}},"
            "\"day\":\"2026-03-01\",\"lastTokensAt\":1772355598.5,\"recordsToday\":7,\"totalToday\":1234,"
            "\"unknownLinesToday\":2 } } ,\"version\" : 2.0 }\n",
        R"({"states":{"codex":{"counted":{"m1|r1":1,"m2|r1":234,"m1|r1":1000},"cursors":{)" + cursor +
            R"(:{"fileNumber":42,"heldBack":false,"modified":1772355600.25,"offset":900,"size":1000,"heldBack":true}},)"
            R"("day":"2026-03-01","lastTokensAt":1772355598.5,"recordsToday":7,"totalToday":5,"totalToday":1234,)"
            R"("unknownLinesToday":2}},"version":1,"version":2})",
        R"({"states":{"codex":{"counted":{"m1|r1":1000,"m2|r1":234},"cursors":{)" + cursor +
            R"(:{"fileNumber":42,"heldBack":true,"modified":1772355600.25,"offset":900,"size":1000,"more":[null]}},)"
            R"("day":"2026-03-01","lastTokensAt":1772355598.5,"recordsToday":7,"totalToday":1234,)"
            R"("unknownLinesToday":2,"note":null}},"version":2,"extra":{"a":[]}})",
    };
    for (const std::string& bytes : spellings) {
        EXPECT_EQ(AgentsFile::decode(bytes), (std::map<Agent, ReadState>{{Agent::codex, busyState()}})) << bytes;
    }
}

TEST(AgentsFileTest, AnythingButAValidVersion2FileReadsAsNoStates) {
    const std::string fresh = R"("counted":{},"cursors":{},"recordsToday":0,"totalToday":0,"unknownLinesToday":0)";
    // The counterpart to the refusals: a null day counts as absent, and unknown members are
    // skipped at both levels.
    EXPECT_EQ(AgentsFile::decode(R"({"states":{"codex":{)" + fresh + R"(,"day":null,"extra":[1]}},"version":2,"x":0})"),
              (std::map<Agent, ReadState>{{Agent::codex, ReadState()}}));

    // Nothing is salvaged from these: an unknown agent, a missing counter, a number given as text,
    // a cursor without heldBack or a negative file number each empties the whole result.
    const std::string refused[] = {
        "",
        "not json",
        R"({"states":{},"version":1})",
        R"({"states":{},"version":3})",
        R"({"states":{}})",
        R"({"version":2})",
        R"({"states":{"notAnAgent":{)" + fresh + R"(}},"version":2})",
        R"({"states":{"codex":{"counted":{},"cursors":{},"recordsToday":0,"totalToday":0}},"version":2})",
        R"({"states":{"codex":{)" + fresh + R"(,"day":5}},"version":2})",
        R"({"states":{"codex":{"counted":{"a":"1"},"cursors":{},"recordsToday":0,"totalToday":0,"unknownLinesToday":0}},"version":2})",
        R"({"states":{"codex":{"counted":{},"cursors":{"k":{"fileNumber":1,"size":2,"modified":3,"offset":4}},"recordsToday":0,"totalToday":0,"unknownLinesToday":0}},"version":2})",
        R"({"states":{"codex":{"counted":{},"cursors":{"k":{"fileNumber":-1,"size":2,"modified":3,"offset":4,"heldBack":false}},"recordsToday":0,"totalToday":0,"unknownLinesToday":0}},"version":2})",
    };
    for (const std::string& bytes : refused) {
        EXPECT_TRUE(AgentsFile::decode(bytes).empty()) << bytes;
    }
}

TEST(AgentsFileTest, LargeHistoriesAreWrittenAsTheirTextAndFailWhole) {
    // Many transcripts: the text runs far beyond one piece of the writing.
    ReadState many = busyState();
    for (std::uint64_t i = 0; i < 3000; ++i) {
        // Each cursor takes over 100 bytes of text, so 3000 of them alone pass the 262,144 bytes
        // (256 << 10) asked for below.
        many.cursors.insert_or_assign(ReadState::key("session-" + std::to_string(i) + ".jsonl"),
                                      ReadState::Cursor{i, 4096 + i, at("2026-03-01T09:00:00Z"), 4000 + i, false});
        many.counted.insert_or_assign("msg_" + std::to_string(i) + "|req_" + std::to_string(i),
                                      static_cast<std::int64_t>(i));
    }
    const std::map<Agent, ReadState> states{{Agent::claudeCode, many}, {Agent::codex, busyState()}};
    testing::TranscriptFolder folder;
    const auto location = folder.path("agents.json");
    ASSERT_FALSE(AgentsFile::write(states, location));
    // Opens the file anew on each call, so the later comparison sees what is on disk after the
    // failed write. Binary mode keeps the bytes untranslated.
    const auto written = [&] {
        std::ifstream in(location, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    };
    ASSERT_GT(written().size(), std::size_t{256} << 10);
    EXPECT_EQ(written(), AgentsFile::encode(states));

    // A text that cannot be written near the end leaves the whole file as it was.
    ReadState broken = many;
    // 0xff sorts after the hex digits of the other keys, and cursors come after counted in the
    // text, so the failure strikes when nearly everything has been produced.
    broken.cursors.insert_or_assign("\xff last", ReadState::Cursor{1, 2, at("2026-03-01T09:00:00Z"), 3, false});
    EXPECT_TRUE(AgentsFile::write({{Agent::claudeCode, broken}}, location));
    EXPECT_EQ(written(), AgentsFile::encode(states));
    // One entry in the folder means that the failed write left no partial file beside the good
    // one.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(location.parent_path()), {}), 1);
}

TEST(AgentsFileTest, WriteCreatesTheFolderAndReplacesTheFile) {
    testing::TranscriptFolder folder;
    const auto location = folder.path("save/Kestrovan/agents.json");
    ASSERT_FALSE(AgentsFile::write({{Agent::codex, ReadState()}}, location));
    // A second write replaces the states instead of merging them: codex, written just before, must
    // be gone.
    ASSERT_FALSE(AgentsFile::write({{Agent::claudeCode, busyState()}}, location));
    std::ifstream in(location, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_EQ(bytes.str(), AgentsFile::encode({{Agent::claudeCode, busyState()}}));
    EXPECT_EQ(AgentsFile::read(location), (std::map<Agent, ReadState>{{Agent::claudeCode, busyState()}}));
    // A file that does not exist reads as no states, just like one that cannot be decoded.
    EXPECT_TRUE(AgentsFile::read(folder.path("missing.json")).empty());
    // Only the file itself is left behind, no temporary siblings.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(location.parent_path()), {}), 1);
}

}  // namespace
}  // namespace kestrovan
