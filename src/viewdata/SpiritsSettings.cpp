/*
 * Builds the rows that show each supported agent with its connection, and the notices left by
 * attempts to connect. A result goes through notice, which decides what the caller should hold for
 * that agent from then on; the held notices come back into rows along with the statuses. There,
 * row merges the two into texts, a tone and a button. The current time is passed in, so the age of
 * the last tokens depends on the arguments alone.
 */
#include "viewdata/SpiritsSettings.h"

#include "agents/AgentGrants.h"
#include "base/Overloaded.h"
#include "core/ManaLedger.h"
#include "core/Rules.h"
#include "text/GameText.h"
#include "text/UIText.h"

#include <algorithm>
#include <cmath>

namespace kestrovan {

namespace SpiritsSettings {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;

double seconds(Time t) {
    return std::chrono::duration<double>(t.time_since_epoch()).count();
}

}  // namespace

std::vector<SpiritRow> rows(const std::map<Agent, AgentStatus>& statuses, const std::map<Agent, SpiritNotice>& notices,
                            Time now) {
    std::vector<SpiritRow> out;
    // Walking the supported agents rather than the maps fixes the row order, gives an agent
    // without a status its row, and ignores map entries for others.
    for (const Agent agent : AgentGrants::supportedAgents()) {
        const auto status = statuses.find(agent);
        const auto held = notices.find(agent);
        out.push_back(row(agent, status == statuses.end() ? std::nullopt : std::optional(status->second),
                          held == notices.end() ? std::nullopt : std::optional(held->second), now));
    }
    return out;
}

SpiritRow row(Agent agent, const std::optional<AgentStatus>& status, const std::optional<SpiritNotice>& notice,
              Time now) {
    SpiritRow out;
    out.agent = agent;
    out.agentName = UIText::text(Key::spiritsAgent(agent));
    out.spiritName = GameText::name(spirit(agent));
    // This text stands both for an absent status and for NotConnected, whose handler changes
    // nothing. Reconnect sets no button either, so it keeps the default one of the row.
    out.status = UIText::text(Key::spiritsNotConnected);
    if (status) {
        std::visit(Overloaded{
                       [&](const agent_status::Connected& c) {
                           out.status = connectedText(c.lastTokensAt, now);
                           out.tone = SpiritTone::good;
                           out.button = SpiritButton::disconnect;
                       },
                       [](const agent_status::NotConnected&) {},
                       [&](const agent_status::Reconnect&) {
                           out.status = UIText::text(Key::spiritsReconnect);
                           out.tone = SpiritTone::warning;
                       },
                       [&](const agent_status::Unrecognized&) {
                           out.status = UIText::text(Key::spiritsUnrecognized);
                           out.tone = SpiritTone::warning;
                           out.button = SpiritButton::disconnect;
                       },
                   },
                   *status);
    }
    // The notice has its own field and leaves the status text standing, so a failed attempt can
    // show beside the connection's state.
    if (notice) {
        out.notice = noticeText(*notice, agent);
    }
    return out;
}

std::string connectedText(const std::optional<Time>& lastTokensAt, Time now) {
    if (!lastTokensAt) {
        return UIText::text(Key::spiritsConnectedNoTokens);
    }
    // In seconds as doubles: no overflow however far apart the two times lie.
    const double elapsed = seconds(now) - seconds(*lastTokensAt);
    // Converting a value that is not finite to an integer is undefined, so it has to be caught
    // before the cast below.
    if (!std::isfinite(elapsed)) {
        return UIText::text(Key::spiritsConnectedJustNow);
    }
    // A last use that lies in the future, as after a clock change, is clamped to 0 and reads as
    // just now. Partial minutes are dropped: 119 seconds give 1.
    const auto minutes = static_cast<std::int64_t>(std::floor(std::max(elapsed, 0.0) / 60));
    if (minutes <= 0) {
        return UIText::text(Key::spiritsConnectedJustNow);
    }
    if (minutes < 60) {
        return UIText::text(Key::spiritsConnectedMinutes, textArguments(A::count(minutes)));
    }
    // Whole hours, rounded down: 119 minutes read as 1 hour. There is no larger unit, so two days
    // show as 48 hours.
    return UIText::text(Key::spiritsConnectedHours, textArguments(A::count(minutes / 60)));
}

std::string noticeText(const SpiritNotice& notice, Agent agent) {
    // The expected name comes first and the agent's default folder name second; an agent without a
    // default gets an empty text there. Any other notice falls through to the general failure
    // text.
    if (const auto* wrong = std::get_if<spirit_notice::WrongFolder>(&notice)) {
        return UIText::text(Key::spiritsWrongFolder,
                            textArguments(A::text(wrong->expected),
                                          A::text(AgentGrants::defaultFolderName(agent).value_or(std::string()))));
    }
    return UIText::text(Key::spiritsFailed);
}

std::optional<SpiritNotice> notice(const ConnectResult& result, const std::optional<SpiritNotice>& previous) {
    // Cancelling keeps the earlier notice, because nothing new was learned, while Connected and
    // Unsupported clear it. The handlers spell out their return type because std::visit needs the
    // same one from all of them, and a bare nullopt would differ.
    return std::visit(
        Overloaded{
            [](const connect_result::Connected&) -> std::optional<SpiritNotice> { return std::nullopt; },
            [](const connect_result::Unsupported&) -> std::optional<SpiritNotice> { return std::nullopt; },
            [&](const connect_result::Cancelled&) { return previous; },
            [](const connect_result::Failed&) -> std::optional<SpiritNotice> { return SpiritNotice::failed(); },
            [](const connect_result::WrongFolder& w) -> std::optional<SpiritNotice> {
                return SpiritNotice::wrongFolder(w.expected);
            },
        },
        result);
}

std::string buttonTitle(SpiritButton button) {
    return UIText::text(button == SpiritButton::connect ? Key::spiritsConnect : Key::spiritsDisconnect);
}

std::string howManaText() {
    const double cap = Rules::standard().manaCap;
    // The text takes a whole count, so a fraction is cut off: a cap of 2.5 would read as 2.
    return UIText::text(Key::spiritsHowMana, textArguments(A::count(static_cast<std::int64_t>(std::trunc(cap)))));
}

std::string privacyText() {
    return UIText::text(Key::spiritsPrivacy);
}

std::string readsLinkTitle() {
    return UIText::text(Key::spiritsReadsLink);
}

const std::string& readsURL() {
    // A static local lives until the program ends, which keeps the returned reference valid for
    // callers.
    static const std::string url = "https://kestrovan.app/agents";
    return url;
}

}  // namespace SpiritsSettings

}  // namespace kestrovan
