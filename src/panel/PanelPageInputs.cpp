/*
 * Converts agent states and the sun's times into plain values for the panel's pages. The wording
 * and the choice of button come from SpiritsSettings and SkySettings; enums leave here as
 * integers, so their numeric values are part of what the receiver relies on.
 */
#include "panel/PanelPageInputs.h"

#include "sky/Solar.h"
#include "viewdata/SkySettings.h"
#include "viewdata/SpiritsSettings.h"

#include <QtCore/QVariantMap>

#include <ctime>

namespace kestrovan::PanelPageInputs {

namespace {

// Local time on a 24-hour clock, with seconds dropped, not rounded: 06:59:59 gives "06:59".
std::string shortTime(SolarInstant instant) {
    const auto seconds = static_cast<std::time_t>(instant);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

}  // namespace

QVariantList spiritRows(const std::map<Agent, AgentStatus>& statuses, const std::map<Agent, Notice>& notices,
                        std::chrono::system_clock::time_point now) {
    std::map<Agent, SpiritNotice> converted;
    for (const auto& [agent, notice] : notices) {
        // An entry without a value stands for a failure; an agent with nothing to report has no
        // entry at all.
        converted.emplace(agent, notice ? SpiritNotice::wrongFolder(*notice) : SpiritNotice::failed());
    }
    QVariantList list;
    for (const SpiritRow& row : SpiritsSettings::rows(statuses, converted, now)) {
        QVariantMap entry;
        entry["agent"] = static_cast<int>(row.agent);
        entry["agentName"] = QString::fromStdString(row.agentName);
        entry["spiritName"] = QString::fromStdString(row.spiritName);
        entry["status"] = QString::fromStdString(row.status);
        entry["tone"] = static_cast<int>(row.tone);
        entry["connects"] = row.button == SpiritButton::connect;
        // No notice becomes an empty string, so the key is present in every row.
        entry["notice"] = row.notice ? QString::fromStdString(*row.notice) : QString();
        list.push_back(entry);
    }
    return list;
}

std::pair<std::string, int> skyStatus(const SkyLocation::Source& source, std::chrono::system_clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now.time_since_epoch()).count();
    const SkyCoordinate where = source.coordinate();
    // The sun's events are computed for the source's own coordinate at now, and shortTime is
    // handed over to write them.
    const SkyStatus status =
        SkySettings::status(source, SolarDay::events(seconds, where.latitude, where.longitude), shortTime);
    return {status.text, static_cast<int>(status.button)};
}

}  // namespace kestrovan::PanelPageInputs
