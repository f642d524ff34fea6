#include "scene/SceneCommand.h"

#include <type_traits>

namespace kestrovan {

bool SceneCommand::isEffect() const {
    return std::visit(
        [](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            using namespace command;
            if constexpr (std::is_same_v<C, Shield>) {
                return c.cue == ShieldCue::pulse;
            } else {
                return std::is_same_v<C, BugHit> || std::is_same_v<C, Number> || std::is_same_v<C, Burst> ||
                       std::is_same_v<C, ExplosionNumbers> || std::is_same_v<C, Coin> || std::is_same_v<C, Star> ||
                       std::is_same_v<C, Skull> || std::is_same_v<C, ItemGlint> || std::is_same_v<C, Tint> ||
                       std::is_same_v<C, MonsterMiss> || std::is_same_v<C, PackCall> ||
                       std::is_same_v<C, MonsterBlock> || std::is_same_v<C, HeroPlus> ||
                       std::is_same_v<C, HeroWhiteFlash> || std::is_same_v<C, HeroFlash> ||
                       std::is_same_v<C, HeroBlink> || std::is_same_v<C, BossRegen> || std::is_same_v<C, BossPoisoned>;
            }
        },
        static_cast<const variant&>(*this));
}

}  // namespace kestrovan
