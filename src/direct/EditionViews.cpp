#include "direct/EditionViews.h"

#include "direct/DirectText.h"
#include "viewdata/PanelPalette.h"

#include <QColor>
#include <QDesktopServices>
#include <QQmlContext>
#include <QUrl>

namespace kestrovan {

QVariantMap panelColors() {
    QVariantMap colors;
    for (const auto& entry : panelPalette) {
        colors.insert(QString::fromUtf8(entry.name.data(), static_cast<qsizetype>(entry.name.size())),
                      QColor(entry.rgb.r, entry.rgb.g, entry.rgb.b));
    }
    return colors;
}

QString styledLine(const std::string& text) {
    QString cyan;
    for (const auto& entry : panelPalette) {
        if (entry.color == PanelColor::cyan) {
            cyan = QColor(entry.rgb.r, entry.rgb.g, entry.rgb.b).name();
        }
    }
    QString styled;
    for (const auto& span : ReleaseNotes::spans(text)) {
        const QString escaped = QString::fromStdString(span.text).toHtmlEscaped();
        if (span.code) {
            styled += QStringLiteral("<font face=\"monospace\" color=\"%1\">%2</font>").arg(cyan, escaped);
        } else {
            styled += escaped;
        }
    }
    return styled;
}

QVariantList notesModel(const std::vector<ReleaseNotes::Block>& blocks) {
    QVariantList model;
    for (const auto& block : blocks) {
        QVariantMap entry;
        if (const auto* heading = std::get_if<ReleaseNotes::Heading>(&block)) {
            entry.insert(QStringLiteral("kind"), QStringLiteral("heading"));
            entry.insert(QStringLiteral("text"), QString::fromStdString(heading->text));
        } else if (const auto* paragraph = std::get_if<ReleaseNotes::Paragraph>(&block)) {
            entry.insert(QStringLiteral("kind"), QStringLiteral("paragraph"));
            entry.insert(QStringLiteral("text"), styledLine(paragraph->text));
        } else if (const auto* list = std::get_if<ReleaseNotes::List>(&block)) {
            QStringList items;
            for (const auto& item : list->items) {
                items.push_back(styledLine(item));
            }
            entry.insert(QStringLiteral("kind"), QStringLiteral("list"));
            entry.insert(QStringLiteral("items"), items);
        }
        model.push_back(entry);
    }
    return model;
}

QUrl editionSettingsSource() {
    return QUrl::fromLocalFile(QString::fromStdString((DirectText::bundle() / "qml" / "EditionSettings.qml").string()));
}

void exposeEditionSettings(QQmlContext& context, UpdatesSettingsItem& updates) {
    using DirectText::Key;
    const auto text = [](Key key) { return QString::fromStdString(DirectText::text(key)); };
    context.setContextProperty(QStringLiteral("colors"), panelColors());
    context.setContextProperty(QStringLiteral("editionTexts"),
                               QVariantMap{{QStringLiteral("updates"), text(Key::settingsUpdates)},
                                           {QStringLiteral("autoCheck"), text(Key::settingsAutoCheck)},
                                           {QStringLiteral("checkNow"), text(Key::settingsCheckNow)},
                                           {QStringLiteral("help"), text(Key::settingsHelp)},
                                           {QStringLiteral("sendFeedback"), text(Key::settingsSendFeedback)}});
    context.setContextProperty(QStringLiteral("updates"), &updates);
}

UpdatesSettingsItem::UpdatesSettingsItem(std::shared_ptr<UpdatesSettingsModel> model, std::string feedback,
                                         QObject* parent)
    : QObject(parent), model_(std::move(model)), feedback_(QString::fromStdString(feedback)) {
    model_->onChange = [this] { emit automaticChecksChanged(); };
}

UpdatesSettingsItem::~UpdatesSettingsItem() {
    model_->onChange = nullptr;
}

void UpdatesSettingsItem::sendFeedback() const {
    QDesktopServices::openUrl(QUrl(feedback_));
}

}  // namespace kestrovan
