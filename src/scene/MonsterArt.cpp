#include "scene/MonsterArt.h"

namespace kestrovan {

std::string_view art(MonsterKind kind) {
    if (kind == MonsterKind::broodBeetle) {
        return "beetle";
    }
    return rawValue(kind);
}

std::string_view art(BossKind kind) {
    switch (kind) {
        case BossKind::walkingTower:
            return "tower";
        case BossKind::bugBoss:
            return "boss";
        case BossKind::oldMossback:
            return "king";
        case BossKind::unthawed:
            return "troll";
        case BossKind::undertow:
            return "octopus";
        case BossKind::lichQueen:
            return "lich";
    }
    return {};
}

}  // namespace kestrovan
