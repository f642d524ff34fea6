/*
 * Reads the stage and land options from the command line and holds a running engine at the chosen
 * stage. The flag sorter collects the arguments that resemble the stage option, parses the number
 * after it and then looks for modes that cannot run with it; its result can be turned into the
 * text to print. The holding side works after the fact: it compares the engine's run with the
 * pinned stage and, where they differ, replaces the engine with one built from an adjusted state.
 * The stage number is all it remembers between calls, so a caller must hold again after the game
 * has advanced.
 */
#include "game/DebugStage.h"

#include <algorithm>
#include <charconv>

namespace kestrovan {

namespace {

constexpr std::string_view exactFlag = "--debug-stage";

std::optional<std::int64_t> parseWholeNumber(std::string_view text) {
    // std::from_chars takes a leading minus but no plus, so the plus is removed by hand.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        // Without this check "+-5" would lose its plus and then parse as -5.
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            return std::nullopt;
        }
    }
    const bool negative = !text.empty() && text.front() == '-';
    const std::string_view digits = negative ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Digits alone do not prove the value fits: 9223372036854775808 is one above the 64-bit
    // maximum and ends here.
    if (error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool DebugStage::looksLikeTheFlag(std::string_view argument) {
    std::string lowered(argument);
    // Only A to Z are changed, without the locale, so the bytes of a UTF-8 dash pass through
    // untouched.
    std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string_view rest = lowered;
    constexpr std::string_view enDash = "\xE2\x80\x93";
    constexpr std::string_view emDash = "\xE2\x80\x94";
    // Dashes of all three kinds may be mixed and repeated; the en and em dash take three bytes
    // each in UTF-8.
    for (;;) {
        if (rest.starts_with('-')) {
            rest.remove_prefix(1);
        } else if (rest.starts_with(enDash) || rest.starts_with(emDash)) {
            rest.remove_prefix(3);
        } else {
            break;
        }
    }
    // A prefix is enough, so "--debug-stage=15" counts as an attempt at the option and is reported
    // instead of being ignored.
    return rest.starts_with("debug-stage") || rest.starts_with("debug_stage") || rest.starts_with("debugstage");
}

bool DebugStage::isRequested(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin(), arguments.end(), [](const std::string& a) { return looksLikeTheFlag(a); });
}

std::optional<DebugStage> DebugStage::fromArguments(const std::vector<std::string>& arguments) {
    const auto found = std::find(arguments.begin(), arguments.end(), exactFlag);
    if (found == arguments.end() || std::next(found) == arguments.end()) {
        return std::nullopt;
    }
    const auto value = parseWholeNumber(*std::next(found));
    // Zero and negative numbers are turned away here, because the constructor would quietly raise
    // them to 1.
    if (!value || *value <= 0) {
        return std::nullopt;
    }
    return DebugStage(*value);
}

DebugStage::Flag DebugStage::flag(const std::vector<std::string>& arguments) {
    std::vector<std::string_view> alike;
    for (const auto& argument : arguments) {
        if (looksLikeTheFlag(argument)) {
            alike.push_back(argument);
        }
    }
    if (alike.empty()) {
        return debug_stage_flag::Absent{};
    }
    // Giving the option twice is malformed even if both are well spelled: "--debug-stage 15
    // --debug-stage 20" yields two entries.
    if (alike.size() != 1 || alike.front() != exactFlag) {
        return debug_stage_flag::Malformed{};
    }
    const auto stage = fromArguments(arguments);
    if (!stage) {
        return debug_stage_flag::Malformed{};
    }
    // Modes are checked last, so a bad stage number is reported as malformed even when a refused
    // mode is also present.
    for (const auto mode : refusedModes) {
        if (std::find(arguments.begin(), arguments.end(), mode) != arguments.end()) {
            return debug_stage_flag::Refused{std::string(mode)};
        }
    }
    return debug_stage_flag::Valid{*stage};
}

std::optional<std::string> DebugStage::refusal(const Flag& flag) {
    if (const auto* refused = std::get_if<debug_stage_flag::Refused>(&flag)) {
        return "kestrovan: --debug-stage cannot run with " + refused->mode +
               ", which writes the save. Nothing was started and the save was not touched.\n";
    }
    if (std::holds_alternative<debug_stage_flag::Malformed>(flag)) {
        return std::string(
            "kestrovan: --debug-stage needs one stage number of 1 or more, spelled exactly --debug-stage 15 "
            "(not --debug-stage=15 or another spelling). Nothing was started and the save was not touched.\n");
    }
    return std::nullopt;
}

GameState DebugStage::apply(const GameState& state, const Rules& rules) const {
    GameState moved = state;
    moved.run.stage = stage;
    moved.run.maxStage = stage;
    moved.run.wave = 0;
    moved.run.monsters.clear();
    // Integer division rounds down, and the minus one keeps the gate below a pinned boss stage.
    // With bossEvery 5, stage 15 gives 5 * (14 / 5) = 10, while stage 16 gives 15.
    moved.run.bossGate = rules.bossEvery * ((stage - 1) / rules.bossEvery);
    moved.run.bossFight.reset();
    return moved;
}

void DebugStage::rebuild(Engine& engine) const {
    Rules rules = engine.rules;
    // The new engine is complete before the assignment overwrites the one whose state it was built
    // from.
    engine = Engine(apply(engine.state, rules), rules);
}

GameEvents DebugStage::keepBossUp(Engine& engine) const {
    if (!onBossStage(engine.rules)) {
        return {};
    }
    const RunState& run = engine.state.run;
    // A fight under way or a pending respawn is left to run its course; starting over on each call
    // would never let it finish.
    if (run.bossFight.has_value() || run.respawnIn.has_value()) {
        return {};
    }
    // With stage 15 pinned, a run that has moved to 16 or a gate that has reached 15 is put back
    // before the next fight starts.
    if (run.stage != stage || run.bossGate >= stage) {
        rebuild(engine);
    }
    return engine.fightBoss();
}

GameEvents DebugStage::hold(Engine& engine) const {
    if (onBossStage(engine.rules)) {
        return keepBossUp(engine);
    }
    // While both values match, the engine is left alone, so waves and monsters carry on as usual
    // between corrections.
    if (engine.state.run.stage == stage && engine.state.run.maxStage == stage) {
        return {};
    }
    rebuild(engine);
    return {};
}

std::optional<DebugLand> DebugLand::fromArguments(const std::vector<std::string>& arguments) {
    const bool cycles = std::find(arguments.begin(), arguments.end(), "--debug-land-cycle") != arguments.end();
    const auto found = std::find(arguments.begin(), arguments.end(), "--debug-land");
    if (found == arguments.end()) {
        if (cycles) {
            return DebugLand{Land::ruins, true};
        }
        return std::nullopt;
    }
    // A missing land name gives none, even when the rotation was asked for as well.
    if (std::next(found) == arguments.end()) {
        return std::nullopt;
    }
    const auto land = enumFromRaw<Land>(*std::next(found));
    if (!land) {
        return std::nullopt;
    }
    return DebugLand{*land, cycles};
}

Land DebugLand::next(Land land) {
    constexpr auto order = landOrder();
    const auto at = std::find(order.begin(), order.end(), land);
    const auto index = static_cast<std::size_t>(at - order.begin());
    // The remainder wraps the end: in an order of three, index 2 leads to 3 % 3 = 0.
    return order[(index + 1) % order.size()];
}

}  // namespace kestrovan
