#pragma once

// The developer options that pin the game to one stage ("--debug-stage N")
// and force the land shown ("--debug-land <land>", "--debug-land-cycle").
// A pinned game is never saved. Anything that resembles the stage option
// but is not spelled exactly "--debug-stage N" with N of 1 or more stops the
// program before it starts, and so does the option with a mode that writes
// the save.

#include "core/Engine.h"
#include "core/GameState.h"
#include "core/Identifiers.h"
#include "core/Rules.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kestrovan {

struct DebugStageFlag;

struct DebugStage {
    using Flag = DebugStageFlag;

    // The pinned stage, at least 1.
    std::int64_t stage = 1;

    explicit DebugStage(std::int64_t stage) : stage(stage < 1 ? 1 : stage) {}

    bool operator==(const DebugStage&) const = default;

    // Modes that write the save and cannot run with a pinned stage.
    static constexpr std::array<std::string_view, 1> refusedModes{"--seed-history"};

    // Reads the whole argument list (the program path included).
    static Flag flag(const std::vector<std::string>& arguments);
    static bool isRequested(const std::vector<std::string>& arguments);
    // Lower-cased and without leading hyphens, en or em dashes, the argument
    // begins with "debug-stage", "debug_stage" or "debugstage".
    static bool looksLikeTheFlag(std::string_view argument);
    // The stage after the first argument that is exactly "--debug-stage".
    static std::optional<DebugStage> fromArguments(const std::vector<std::string>& arguments);

    // The line the program prints on standard error before it stops, line
    // feed included; none for a valid or absent option.
    static std::optional<std::string> refusal(const Flag& flag);

    // `state` moved to the pinned stage: stage and maximum stage become it,
    // the wave and the boss fight are cleared, and the boss gate becomes the
    // last multiple of `bossEvery` below it.
    GameState apply(const GameState& state, const Rules& rules) const;
    // Keeps the engine's game at the pinned stage; on a boss stage keeps a
    // boss fight going. Returns the events of a boss fight it started.
    GameEvents hold(Engine& engine) const;
    GameEvents keepBossUp(Engine& engine) const;

private:
    bool onBossStage(const Rules& rules) const { return stage % rules.bossEvery == 0; }
    void rebuild(Engine& engine) const;
};

// What the command line asks for.
namespace debug_stage_flag {
struct Valid {
    DebugStage stage;
    bool operator==(const Valid&) const = default;
};
// A well-formed option together with this mode, which writes the save.
struct Refused {
    std::string mode;
    bool operator==(const Refused&) const = default;
};
// Nothing resembling the option.
struct Absent {
    bool operator==(const Absent&) const = default;
};
// Something resembling the option, but not exactly "--debug-stage" and a whole number of 1 or more.
struct Malformed {
    bool operator==(const Malformed&) const = default;
};
}  // namespace debug_stage_flag

struct DebugStageFlag : std::variant<debug_stage_flag::Valid, debug_stage_flag::Refused, debug_stage_flag::Absent,
                                     debug_stage_flag::Malformed> {
    using variant::variant;
};

struct DebugLand {
    static constexpr double interval = 10.0;

    Land land = Land::ruins;
    bool cycles = false;

    bool operator==(const DebugLand&) const = default;

    // None unless "--debug-land" names a land or "--debug-land-cycle" is given
    // alone; a bad land name switches the rotation off too.
    static std::optional<DebugLand> fromArguments(const std::vector<std::string>& arguments);
    // The land after `land`, wrapping from the last to the first.
    static Land next(Land land);
};

}  // namespace kestrovan
