#include "viewdata/GrimoireModel.h"

#include "agents/AgentGrants.h"
#include "base/Overloaded.h"
#include "core/Item.h"
#include "core/ManaLedger.h"
#include "core/Waves.h"
#include "text/GameText.h"
#include "text/UIText.h"
#include "viewdata/PanelModel.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace kestrovan {

namespace {

namespace Key = UIText::Key;
using A = TextArgument;
using Kind = GrimoireSection::Kind;

std::string prefixed(std::string_view prefix, std::string_view raw) {
    std::string key(prefix);
    key += raw;
    return key;
}

// The stage of a "boss-" key: an optional sign, then decimal digits only,
// within the signed 64-bit range.
std::optional<std::int64_t> bossStage(std::string_view key) {
    constexpr std::string_view prefix = "boss-";
    if (!key.starts_with(prefix)) {
        return std::nullopt;
    }
    std::string_view rest = key.substr(prefix.size());
    bool negative = false;
    if (!rest.empty() && (rest.front() == '+' || rest.front() == '-')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    if (rest.empty() || !std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::string digits = negative ? "-" : "";
    digits += rest;
    std::int64_t stage = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), stage);
    if (error != std::errc{} || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return stage;
}

std::string bossStageText(std::int64_t stage) {
    return UIText::text(Key::grimoireBossStage, textArguments(A::count(stage)));
}

// The lines of a card, absent texts left out, coloured by the place each
// present line takes.
std::vector<GrimoireLine> colored(const std::vector<std::optional<std::string>>& texts, std::size_t brightLines) {
    std::vector<GrimoireLine> out;
    for (const auto& t : texts) {
        if (t) {
            out.push_back({*t, out.size() < brightLines ? PanelColor::ink2 : PanelColor::ink3});
        }
    }
    return out;
}

}  // namespace

std::int64_t GrimoireSection::discovered() const {
    return std::count_if(entries.begin(), entries.end(), [](const GrimoireEntry& e) { return e.discovered; });
}

namespace GrimoireModel {

const std::vector<SpiritID>& spirits() {
    static const std::vector<SpiritID> shown = [] {
        std::vector<SpiritID> list;
        for (const SpiritID s : allCases<SpiritID>()) {
            if (awakener(s)) {
                list.push_back(s);
            }
        }
        return list;
    }();
    return shown;
}

std::optional<Agent> awakener(SpiritID spirit) {
    for (const Agent agent : AgentGrants::supportedAgents()) {
        if (kestrovan::spirit(agent) == spirit) {
            return agent;
        }
    }
    return std::nullopt;
}

std::vector<GrimoireSection> sections(const std::set<std::string>& grimoire, const std::set<SpiritID>& awakened,
                                      const Rules& rules) {
    const auto has = [&](const std::string& key) { return grimoire.contains(key); };

    GrimoireSection spiritSection{Kind::spirits, {}};
    bool all = true;
    for (const SpiritID s : spirits()) {
        if (awakened.contains(s)) {
            spiritSection.entries.push_back({prefixed("spirit-", rawValue(s)), s, true});
        } else {
            all = false;
        }
    }
    if (!all) {
        spiritSection.entries.push_back({"spirit-hint", grimoire::SpiritHint{}, false});
    }

    GrimoireSection items{Kind::items, {}};
    for (const Slot slot : allCases<Slot>()) {
        for (std::int64_t type = 0; type < rules.typesPerSlot; ++type) {
            for (const Rarity rarity : allCases<Rarity>()) {
                const std::string key = Item{0, slot, type, rarity, 0}.grimoireKey();
                items.entries.push_back({key, grimoire::ItemType{slot, type, rarity}, has(key)});
            }
        }
    }

    GrimoireSection evolutions{Kind::evolutions, {}};
    for (const EvolutionID e : allCases<EvolutionID>()) {
        const std::string key = prefixed("evolution-", rawValue(e));
        evolutions.entries.push_back({key, e, has(key)});
    }

    GrimoireSection classes{Kind::classes, {}};
    for (const HeroClass c : allCases<HeroClass>()) {
        const std::string key = prefixed("class-", rawValue(c));
        classes.entries.push_back({key, c, has(key)});
    }

    GrimoireSection monsters{Kind::monsters, {}};
    for (const MonsterKind m : GameText::monsterKinds()) {
        const std::string key = prefixed("monster-", rawValue(m));
        monsters.entries.push_back({key, m, has(key)});
    }

    std::vector<std::int64_t> stages;
    for (const std::string& key : grimoire) {
        if (const auto stage = bossStage(key)) {
            stages.push_back(*stage);
        }
    }
    std::sort(stages.begin(), stages.end());
    GrimoireSection bosses{Kind::bosses, {}};
    for (const std::int64_t stage : stages) {
        bosses.entries.push_back({"boss-" + std::to_string(stage), grimoire::Boss{stage}, true});
    }

    return {std::move(spiritSection), std::move(items),    std::move(evolutions),
            std::move(classes),       std::move(monsters), std::move(bosses)};
}

std::vector<GrimoireSection> shownSections(const GameState& state, bool startsAtClasses) {
    auto all = sections(state.grimoire, state.awakenedSpirits(), Rules::standard());
    if (startsAtClasses) {
        std::erase_if(all, [](const GrimoireSection& s) {
            return s.kind == Kind::spirits || s.kind == Kind::items || s.kind == Kind::evolutions;
        });
    }
    return all;
}

std::string header(const GrimoireSection& section) {
    const auto found = A::count(section.discovered());
    const auto total = A::count(static_cast<std::int64_t>(section.entries.size()));
    switch (section.kind) {
        case Kind::spirits:
            return UIText::text(Key::grimoireSpirits,
                                textArguments(found, A::count(static_cast<std::int64_t>(caseCount<SpiritID>()))));
        case Kind::items:
            return UIText::text(Key::grimoireItems, textArguments(found, total));
        case Kind::evolutions:
            return UIText::text(Key::grimoireEvolutions, textArguments(found, total));
        case Kind::classes:
            return UIText::text(Key::grimoireClasses, textArguments(found, total));
        case Kind::monsters:
            return UIText::text(Key::grimoireMonsters, textArguments(found, total));
        case Kind::bosses:
            return UIText::text(Key::grimoireBosses, textArguments(found));
    }
    return {};
}

bool hoverable(const GrimoireEntry& entry) {
    return entry.discovered || std::holds_alternative<grimoire::SpiritHint>(entry.content);
}

std::optional<GrimoireTile> shown(const std::vector<GrimoireSection>& sections,
                                  const std::optional<GrimoireTile>& hovered,
                                  const std::optional<std::string>& shownHovered) {
    if (hovered) {
        return hovered;
    }
    if (!shownHovered) {
        return std::nullopt;
    }
    for (std::size_t s = 0; s < sections.size(); ++s) {
        const auto& entries = sections[s].entries;
        for (std::size_t e = 0; e < entries.size(); ++e) {
            if (entries[e].key == *shownHovered && hoverable(entries[e])) {
                return GrimoireTile{s, e};
            }
        }
    }
    return std::nullopt;
}

}  // namespace GrimoireModel

namespace GrimoireCard {

std::string name(const GrimoireEntry& entry, std::int64_t bossEvery) {
    return std::visit(Overloaded{
                          [](const grimoire::ItemType& i) { return GameText::itemName(i.slot, i.typeIndex, i.rarity); },
                          [&](const grimoire::Boss& b) { return GameText::name(Waves::bossKind(b.stage, bossEvery)); },
                          [](const grimoire::SpiritHint&) { return std::string("?"); },
                          [](const auto& noun) { return GameText::name(noun); },
                      },
                      entry.content);
}

PanelTint color(const GrimoireEntry& entry) {
    return std::visit(Overloaded{
                          [](const grimoire::ItemType& i) -> PanelTint { return i.rarity; },
                          [](EvolutionID) -> PanelTint { return PanelColor::yellow; },
                          [](HeroClass c) -> PanelTint { return c; },
                          [](const grimoire::Boss&) -> PanelTint { return PanelColor::pink; },
                          [](MonsterKind) -> PanelTint { return PanelColor::amber; },
                          [](SpiritID s) -> PanelTint { return s; },
                          [](const grimoire::SpiritHint&) -> PanelTint { return PanelColor::ink2; },
                      },
                      entry.content);
}

std::optional<PanelColor> plainBorder(const GrimoireEntry& entry) {
    if (std::holds_alternative<grimoire::SpiritHint>(entry.content)) {
        return PanelColor::line;
    }
    return std::nullopt;
}

std::vector<GrimoireLine> lines(const GrimoireEntry& entry, const GameState& state, std::int64_t bossEvery) {
    using Texts = std::vector<std::optional<std::string>>;
    return std::visit(
        Overloaded{
            [&](const grimoire::ItemType& i) {
                const std::int64_t stage = std::max<std::int64_t>(state.run.stage, 1);
                const std::string bonus = PanelModel::bonusText(i.slot, PanelModel::typicalPower(i.rarity, stage));
                return colored(Texts{UIText::text(Key::grimoireKind,
                                                  textArguments(A::text(GameText::name(i.slot)),
                                                                A::text(GameText::itemKind(i.slot, i.typeIndex)))),
                                     UIText::text(Key::grimoireAtStage, textArguments(A::text(bonus), A::count(stage))),
                                     GameText::itemFlavor(i.slot, i.typeIndex)},
                               1);
            },
            [](EvolutionID e) { return colored(Texts{GameText::summary(e)}, 1); },
            [](HeroClass c) { return colored(Texts{GameText::summary(c)}, 1); },
            [&](const grimoire::Boss& b) {
                const auto kind = GameText::kind(Waves::bossKind(b.stage, bossEvery));
                return colored(Texts{kind, bossStageText(b.stage)}, kind ? 1 : 0);
            },
            [](MonsterKind m) {
                const auto behavior = GameText::behavior(m);
                return colored(Texts{behavior, GameText::flavor(m),
                                     UIText::text(Key::grimoireMetIn, textArguments(A::text(GameText::metIn(m))))},
                               behavior ? 1 : 0);
            },
            [](SpiritID s) {
                std::optional<std::string> awakenedBy;
                if (const auto agent = GrimoireModel::awakener(s)) {
                    awakenedBy = UIText::text(Key::grimoireAwakenedBy,
                                              textArguments(A::text(UIText::text(Key::spiritsAgent(*agent)))));
                }
                return colored(Texts{awakenedBy, GameText::attack(s), GameText::flavor(s)}, 2);
            },
            [](const grimoire::SpiritHint&) { return colored(Texts{UIText::text(Key::grimoireSpiritHint)}, 1); },
        },
        entry.content);
}

}  // namespace GrimoireCard

namespace GrimoireCell {

std::string label(const GrimoireEntry& entry, std::int64_t bossEvery) {
    if (!entry.discovered || std::holds_alternative<grimoire::SpiritHint>(entry.content)) {
        return "?";
    }
    if (const auto* boss = std::get_if<grimoire::Boss>(&entry.content)) {
        return GrimoireCard::name(entry, bossEvery) + ", " + bossStageText(boss->stage);
    }
    return GrimoireCard::name(entry, bossEvery);
}

PanelTint border(const GrimoireEntry& entry) {
    return entry.discovered ? GrimoireCard::color(entry) : PanelTint{PanelColor::gap};
}

GrimoireSprite sprite(const GrimoireEntry& entry, std::int64_t bossEvery) {
    using namespace grimoire_sprite;
    return std::visit(
        Overloaded{
            [](const grimoire::ItemType& i) -> GrimoireSprite { return Portrait{Item::typeID(i.slot, i.typeIndex)}; },
            [](EvolutionID) -> GrimoireSprite { return Star{}; },
            [](HeroClass c) -> GrimoireSprite { return c; },
            [&](const grimoire::Boss& b) -> GrimoireSprite { return Waves::bossKind(b.stage, bossEvery); },
            [](MonsterKind m) -> GrimoireSprite { return Portrait{std::string(rawValue(m))}; },
            [](SpiritID s) -> GrimoireSprite { return Portrait{std::string(rawValue(s))}; },
            [](const grimoire::SpiritHint&) -> GrimoireSprite { return None{}; },
        },
        entry.content);
}

}  // namespace GrimoireCell

}  // namespace kestrovan
