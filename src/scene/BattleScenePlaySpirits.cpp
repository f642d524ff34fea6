// The spirits' commands: the spirits that fight beside the hero changing,
// and a spirit's attack.

#include "scene/BattleScene.h"
#include "scene/SpiritLayer.h"

namespace kestrovan {

void BattleScene::play(const command::SpiritsChanged& c, double now, double /*hit*/) {
    spirits().change(c.spirits, running, now);
}

void BattleScene::play(const command::SpiritAttack& c, double now, double /*hit*/) {
    if (running) {
        spiritStrike(c.spirit, c.hits, now);
    }
}

}  // namespace kestrovan
