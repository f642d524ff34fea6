/*
 * Checks the rows of the spirits settings, one for each agent that can be connected. A row is
 * built from the agent's status, an optional notice from the last attempt to connect, and the
 * current time, which is passed in so that ages are exact. The status alone sets text, tone and
 * button, and the notice is added beside them. A separate step works out the next notice from a
 * connection result and the one shown before.
 */
#include "viewdata/SpiritsSettings.h"

#include "text/GameText.h"
#include "text/UIText.h"

#include <gtest/gtest.h>

namespace kestrovan::spirits_settings_test {
namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using namespace std::chrono_literals;
using Time = SpiritsSettings::Time;

// A fixed moment well after the clock's epoch, so results do not depend on when the tests run.
const Time now = Time{} + 20000h;

TEST(SpiritsSettingsTest, ConnectedTextByTimeSinceTheLastTokens) {
    const auto minutes = [](std::int64_t n) { return UIText::text(Key::spiritsConnectedMinutes, {A::count(n)}); };
    const auto hours = [](std::int64_t n) { return UIText::text(Key::spiritsConnectedHours, {A::count(n)}); };
    const std::string justNow = UIText::text(Key::spiritsConnectedJustNow);
    // Ages below 60 s read as just now, below 3600 s as whole minutes, and from there as whole
    // hours: 3599 s is 59 min and 7199 s is 1 h. Hours do not turn into days, so 86400 s is 24 h.
    const struct {
        std::chrono::seconds ago;
        std::string text;
    } cases[] = {
        {0s, justNow},     {59s, justNow},      {60s, minutes(1)}, {3599s, minutes(59)}, {3600s, hours(1)},
        {7199s, hours(1)}, {86400s, hours(24)}, {-90s, justNow},  // tokens from a clock ahead of ours
    };
    for (const auto& c : cases) {
        // A negative age puts the last tokens after now, which must read as just now and not as a
        // negative count.
        EXPECT_EQ(SpiritsSettings::connectedText(now - c.ago, now), c.text) << c.ago.count();
    }
    // Connected, but no tokens have been seen yet, which has its own text.
    EXPECT_EQ(SpiritsSettings::connectedText(std::nullopt, now), UIText::text(Key::spiritsConnectedNoTokens));
    // The farthest times do not overflow.
    EXPECT_EQ(SpiritsSettings::connectedText(Time::max(), Time::min()), justNow);
    // The span between the two ends is too large for the clock's own duration type. The exact text
    // is left open; it only has to exist.
    EXPECT_EQ(SpiritsSettings::connectedText(Time::min(), Time::max()).empty(), false);
}

TEST(SpiritsSettingsTest, RowsForTheAgentsWithReaders) {
    const std::string notConnected = UIText::text(Key::spiritsNotConnected);
    const auto empty = SpiritsSettings::rows({}, {}, now);
    // Both rows are there even without any status, and an agent missing from the map counts as not
    // connected.
    ASSERT_EQ(empty.size(), 2u);
    // Comparing the whole row pins its defaults too: plain tone, a connect button and no notice.
    EXPECT_EQ(empty[0], (SpiritRow{Agent::claudeCode, UIText::text(Key::spiritsAgent(Agent::claudeCode)),
                                   GameText::name(SpiritID::emberwisp), notConnected, SpiritTone::plain,
                                   SpiritButton::connect, std::nullopt}));
    EXPECT_EQ(empty[1].agent, Agent::codex);
    EXPECT_EQ(empty[1].spiritName, GameText::name(SpiritID::knotling));

    // Statuses and notices of other agents change nothing.
    EXPECT_EQ(SpiritsSettings::rows({{Agent::cursor, AgentStatus::connected()}},
                                    {{Agent::kimi, SpiritNotice::failed()}}, now),
              empty);

    // An unrecognized status warns like a reconnect but offers to disconnect, while reconnect
    // offers to connect again.
    const struct {
        AgentStatus status;
        std::string text;
        SpiritTone tone;
        SpiritButton button;
    } cases[] = {
        {AgentStatus::notConnected(), notConnected, SpiritTone::plain, SpiritButton::connect},
        {AgentStatus::connected(now - 120s), UIText::text(Key::spiritsConnectedMinutes, {A::count(2)}),
         SpiritTone::good, SpiritButton::disconnect},
        {AgentStatus::reconnect(), UIText::text(Key::spiritsReconnect), SpiritTone::warning, SpiritButton::connect},
        {AgentStatus::unrecognized(), UIText::text(Key::spiritsUnrecognized), SpiritTone::warning,
         SpiritButton::disconnect},
    };
    for (const auto& c : cases) {
        // A notice shows whatever the status.
        const auto row = SpiritsSettings::row(Agent::codex, c.status, SpiritNotice::failed(), now);
        EXPECT_EQ(row.status, c.text);
        EXPECT_EQ(row.tone, c.tone);
        EXPECT_EQ(row.button, c.button);
        EXPECT_EQ(row.notice, UIText::text(Key::spiritsFailed));
    }
}

TEST(SpiritsSettingsTest, NoticesAfterEachResult) {
    const auto wrong = SpiritNotice::wrongFolder("projects");
    // A connection or an unsupported result clears the old notice, and a failure or wrong folder
    // replaces it. Cancelling changes nothing, so an earlier notice stays and none appears where
    // there was none.
    const struct {
        ConnectResult result;
        std::optional<SpiritNotice> previous;
        std::optional<SpiritNotice> next;
    } cases[] = {
        {ConnectResult::connected(), wrong, std::nullopt},
        {ConnectResult::unsupported(), SpiritNotice::failed(), std::nullopt},
        {ConnectResult::cancelled(), wrong, wrong},
        {ConnectResult::cancelled(), std::nullopt, std::nullopt},
        {ConnectResult::failed(), wrong, SpiritNotice::failed()},
        {ConnectResult::wrongFolder("sessions"), wrong, SpiritNotice::wrongFolder("sessions")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SpiritsSettings::notice(c.result, c.previous), c.next) << c.result.index();
    }
    // The wrong-folder text names the subfolder looked for, then the agent's own folder.
    EXPECT_EQ(SpiritsSettings::noticeText(SpiritNotice::wrongFolder("sessions"), Agent::codex),
              UIText::text(Key::spiritsWrongFolder, {A::text("sessions"), A::text(".codex")}));
    EXPECT_EQ(SpiritsSettings::noticeText(SpiritNotice::wrongFolder("projects"), Agent::cursor),
              UIText::text(Key::spiritsWrongFolder, {A::text("projects"), A::text("")}));
}

TEST(SpiritsSettingsTest, FixedTexts) {
    EXPECT_EQ(SpiritsSettings::howManaText(), UIText::text(Key::spiritsHowMana, {A::count(100)}));
    EXPECT_EQ(SpiritsSettings::buttonTitle(SpiritButton::disconnect), UIText::text(Key::spiritsDisconnect));
    // Only the scheme and the last part of the path are pinned, so the rest of the address can
    // change without breaking the test.
    EXPECT_TRUE(SpiritsSettings::readsURL().starts_with("https://"));
    EXPECT_TRUE(SpiritsSettings::readsURL().ends_with("/agents"));
}

}  // namespace
}  // namespace kestrovan::spirits_settings_test
