/*
 * Checks how save text of an older version is lifted to version 7. The text is parsed, taken
 * through one step per version and returned as new text; the step from 1 fills in the run history,
 * while those from 2 to 6 raise only the number. Text of version 7 or above comes back as it was,
 * and what cannot be lifted ends in a Failure or a parse error.
 */
#include "base/JsonCodec.h"
#include "core/SaveMigrations.h"

#include <gtest/gtest.h>

namespace kestrovan {
namespace {

using SaveMigrations::Failure;

// When nothing is thrown the test is already marked as failed, so the value returned at the end
// only satisfies the signature. Parse errors are not caught here.
Failure::Kind failureOf(std::string_view data, std::int64_t version) {
    try {
        SaveMigrations::upgrade(data, version);
    } catch (const Failure& failure) {
        return failure.kind();
    }
    ADD_FAILURE() << "no failure for " << data;
    return Failure::Kind::malformed;
}

TEST(SaveMigrationsTest, VersionOneGainsTheRunHistory) {
    const auto lifted = Json::parse(SaveMigrations::upgrade(R"({
        "version": 1, "savedAt": "2026-12-13T15:08:03Z", "rest": {"balance": 1},
        "game": {"rebirths": 2, "run": {"level": 4, "kills": 99, "decisions": [1]}}
    })",
                                                            1));
    EXPECT_EQ(lifted["version"], 7);
    EXPECT_EQ(lifted["runEndDates"], Json::object());
    EXPECT_EQ(lifted["rest"], Json::parse(R"({"balance": 1})"));
    const Json& game = lifted["game"];
    // Runs started are the rebirths plus the current run: 2 + 1 = 3.
    EXPECT_EQ(game["runsStarted"], 3);
    EXPECT_EQ(game["history"], Json::array());
    // The 99 kills and the old decisions are dropped, not carried over.
    EXPECT_EQ(game["run"], Json::parse(R"({"level": 4, "kills": 0, "decisions": [], "damageBySource": {},
                                          "supportBySource": {}})"));

    // Rebirths that are missing or not a whole number count as 0, which gives 0 + 1 = 1.
    for (const char* rebirths : {"", R"("rebirths": "2",)", R"("rebirths": 2.5,)", R"("rebirths": null,)"}) {
        const std::string document = std::string(R"({"game": {)") + rebirths + R"("run": {}}})";
        EXPECT_EQ(Json::parse(SaveMigrations::upgrade(document, 1))["game"]["runsStarted"], 1) << rebirths;
    }
    // The largest 64-bit value stays as it is, since adding 1 would overflow.
    EXPECT_EQ(Json::parse(SaveMigrations::upgrade(R"({"game": {"rebirths": 9223372036854775807, "run": {}}})",
                                                  1))["game"]["runsStarted"],
              9223372036854775807);
}

TEST(SaveMigrationsTest, LaterStepsOnlyRaiseTheVersion) {
    for (std::int64_t version = 2; version <= 6; ++version) {
        // The version argument picks the steps; the 0 inside the document is ignored and
        // overwritten.
        const auto lifted = Json::parse(SaveMigrations::upgrade(R"({"version": 0, "x": [1.5, "y"]})", version));
        EXPECT_EQ(lifted, Json::parse(R"({"version": 7, "x": [1.5, "y"]})")) << version;
    }
    for (const std::int64_t version : {7, 8, 100}) {
        EXPECT_EQ(SaveMigrations::upgrade("not even json", version), "not even json");
    }
}

TEST(SaveMigrationsTest, RefusesUnknownVersionsAndMalformedDocuments) {
    for (const std::int64_t version : {0, -1}) {
        try {
            SaveMigrations::upgrade("{}", version);
            ADD_FAILURE();
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.kind(), Failure::Kind::unknownVersion);
            EXPECT_EQ(failure.version(), version);
        }
    }
    EXPECT_EQ(failureOf(R"({"game": {}})", 1), Failure::Kind::malformed);
    EXPECT_EQ(failureOf(R"({"game": {"run": []}})", 1), Failure::Kind::malformed);
    EXPECT_EQ(failureOf(R"({"game": 5})", 1), Failure::Kind::malformed);
    EXPECT_EQ(failureOf("[]", 3), Failure::Kind::malformed);
    EXPECT_EQ(failureOf(std::string(1000, '[') + std::string(1000, ']'), 3), Failure::Kind::malformed);
    // Text cut short raises the parser's own error, not a Failure.
    EXPECT_THROW(SaveMigrations::upgrade("{\"version\": 3", 3), Json::parse_error);

    // One step goes from a version below the current one to the next; any other is unknown.
    for (const std::int64_t version : {0, 7, 8}) {
        Json document = Json::object();
        EXPECT_THROW(SaveMigrations::liftOneStep(document, version), Failure) << version;
    }
    Json notAnObject = Json::array();
    EXPECT_THROW(SaveMigrations::liftOneStep(notAnObject, 4), Failure);
    Json document = Json::parse(R"({"version": 4, "x": 1})");
    SaveMigrations::liftOneStep(document, 4);
    EXPECT_EQ(document, Json::parse(R"({"version": 5, "x": 1})"));

    // Brackets inside strings do not count, even after an escaped quote. The depth of 3 is the
    // outer object, the array of b and the object in it.
    EXPECT_EQ(SaveMigrations::nestingDepth(R"({"a": "[[[{{", "b": [{}], "c": "\"[["})"), 3);
}

}  // namespace
}  // namespace kestrovan
