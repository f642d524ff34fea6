#include "viewdata/HistoryColors.h"

#include "viewdata/PanelModel.h"

namespace kestrovan::HistoryColors {

HistoryColor color(const Choice& choice) {
    const UpgradeCategory category = PanelModel::category(choice);
    if (std::holds_alternative<upgrade_category::ClassUpgrade>(category)) {
        return history_color::ClassPink{};
    }
    if (std::holds_alternative<upgrade_category::General>(category)) {
        return PanelColor::cyan;
    }
    return PanelColor::yellow;
}

HistoryColor color(const ImpactSource& source) {
    if (const auto* upgrade = std::get_if<UpgradeID>(&source)) {
        return color(Choice(choice::Upgrade{*upgrade}));
    }
    if (const auto* spirit = std::get_if<SpiritID>(&source)) {
        return *spirit;
    }
    if (std::holds_alternative<EvolutionID>(source)) {
        return PanelColor::yellow;
    }
    if (std::holds_alternative<RuneID>(source) || std::holds_alternative<impact::RunePower>(source)) {
        return PanelColor::violet;
    }
    if (std::holds_alternative<impact::BasicAttack>(source)) {
        return PanelColor::ink2;
    }
    return PanelColor::cyan;  // the hero class
}

}  // namespace kestrovan::HistoryColors
