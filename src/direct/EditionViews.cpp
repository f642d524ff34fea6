/*
 * Feeds the Qt Quick settings view and turns release notes into data for QML. publishEditionPage
 * makes and registers the shared EditionPage on its first call, and on each call gives that page a
 * new UpdatesSettingsItem and answers the view's address. The item passes calls from QML on to the
 * update model and turns the model's onChange into its own changed signal. The notes take a
 * separate path, from parsed blocks through styledLine into a list of maps.
 */
#include "direct/EditionViews.h"

#include "direct/DirectText.h"
#include "panel/PanelStyle.h"

#include <QColor>
#include <QDesktopServices>
#include <QQmlEngine>
#include <QUrl>

namespace kestrovan {

QString styledLine(const std::string& text) {
    const QString cyan = PanelStyle::cyan().name();
    QString styled;
    for (const auto& span : ReleaseNotes::spans(text)) {
        // Escaping comes before the font tag is added, so a tag written in the notes is shown as
        // text.
        const QString escaped = QString::fromStdString(span.text).toHtmlEscaped();
        if (span.code) {
            // The two-argument form of arg fills both places in one pass, so a %1 inside the
            // notes' own text stays as it is.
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

UpdatesSettingsItem::UpdatesSettingsItem(std::shared_ptr<UpdatesSettingsModel> model, std::string feedback,
                                         QObject* parent)
    : QObject(parent), model_(std::move(model)), feedback_(QString::fromStdString(feedback)) {
    // The callback holds a bare this, so the destructor has to clear it: the model is shared and
    // can outlive the item.
    model_->onChange = [this] { Q_EMIT changed(); };
}

UpdatesSettingsItem::~UpdatesSettingsItem() {
    model_->onChange = nullptr;
}

void UpdatesSettingsItem::sendFeedback() const {
    QDesktopServices::openUrl(QUrl(feedback_));
}

EditionPage::EditionPage(QObject* parent) : QObject(parent), style_(std::make_unique<PanelStyle>()) {
    using DirectText::Key;
    const auto text = [](Key key) { return QString::fromStdString(DirectText::text(key)); };
    texts_ = QVariantMap{{QStringLiteral("updates"), text(Key::settingsUpdates)},
                         {QStringLiteral("autoCheck"), text(Key::settingsAutoCheck)},
                         {QStringLiteral("checkNow"), text(Key::settingsCheckNow)},
                         {QStringLiteral("help"), text(Key::settingsHelp)},
                         {QStringLiteral("sendFeedback"), text(Key::settingsSendFeedback)}};
}

EditionPage::~EditionPage() = default;

QObject* EditionPage::style() const {
    return style_.get();
}

QObject* EditionPage::updates() const {
    return updates_.get();
}

void EditionPage::setPage(const AppSettingsView& page) {
    // The new item is built before the old one is destroyed, and the old destructor clears its
    // model's callback, so each page needs a model of its own. LaunchGate::prepare makes a fresh
    // one.
    updates_ = std::make_unique<UpdatesSettingsItem>(page.updates, page.feedback);
    Q_EMIT updatesChanged();
}

QUrl publishEditionPage(const AppSettingsView& page) {
    // One page per run, kept for the rest of it; views in any engine find it
    // (the panel's engine is made again when the panel opens after giving
    // its views back, and a registered instance serves one engine only).
    static EditionPage* const shared = [] {
        auto* made = new EditionPage();
        // Without this an engine could take ownership and delete the object on teardown, though
        // later engines still need it.
        QQmlEngine::setObjectOwnership(made, QQmlEngine::CppOwnership);
        qmlRegisterSingletonType<EditionPage>("Kestrovan.Direct", 1, 0, "EditionPage",
                                              [](QQmlEngine*, QJSEngine*) -> QObject* { return shared; });
        return made;
    }();
    shared->setPage(page);
    return QUrl::fromLocalFile(QString::fromStdString((DirectText::bundle() / "qml" / "EditionSettings.qml").string()));
}

}  // namespace kestrovan
