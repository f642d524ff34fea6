/*
 * Works out which spirit notice should stand after a connection attempt, from its result and the
 * notice before it.
 */
#include "panel/PanelTypes.h"

namespace kestrovan {

std::optional<SpiritNotice> noticeAfter(const ConnectResult& result, const std::optional<SpiritNotice>& previous) {
    if (std::holds_alternative<connect_result::Cancelled>(result)) {
        // A cancelled attempt keeps the earlier notice, even an empty one.
        return previous;
    }
    if (std::holds_alternative<connect_result::Failed>(result)) {
        return spirit_notice::Failed{};
    }
    if (const auto* wrong = std::get_if<connect_result::WrongFolder>(&result)) {
        return spirit_notice::WrongFolder{wrong->expected};
    }
    // Any other result clears the notice, so an old failure does not linger.
    return std::nullopt;
}

}  // namespace kestrovan
