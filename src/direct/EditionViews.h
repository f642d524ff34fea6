#pragma once

// What the edition's Qt Quick views bind to: the panel's palette by name, the
// update rows' model, and release notes turned into escaped styled text.

#include "direct/ReleaseNotes.h"
#include "direct/UpdatesSettingsModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

class QQmlContext;

namespace kestrovan {

// The panel's colours by their names ("bg", "ink", ...), as colours.
QVariantMap panelColors();

// One line of notes as Qt's styled text: every character escaped, code runs
// in a monospaced face and the palette's cyan.
QString styledLine(const std::string& text);

// The blocks as a list of maps: kind ("heading", "paragraph", "list"),
// text (headings as written, escaped; paragraphs styled) and items (styled).
QVariantList notesModel(const std::vector<ReleaseNotes::Block>& blocks);

class UpdatesSettingsItem;

// The page's view, qml/EditionSettings.qml of the edition's folder.
QUrl editionSettingsSource();
// Gives `context` what that view binds to: the palette, the edition's texts
// and the update rows' model.
void exposeEditionSettings(QQmlContext& context, UpdatesSettingsItem& updates);

// The update rows' model for QML: the switch reads the value read back.
class UpdatesSettingsItem final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY automaticChecksChanged)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString feedback READ feedback CONSTANT)
public:
    UpdatesSettingsItem(std::shared_ptr<UpdatesSettingsModel> model, std::string feedback, QObject* parent = nullptr);
    ~UpdatesSettingsItem() override;

    bool automaticChecks() const { return model_->automaticChecks(); }
    QString version() const { return QString::fromStdString(model_->version()); }
    QString feedback() const { return feedback_; }

    Q_INVOKABLE void setAutomaticChecks(bool on) { model_->setAutomaticChecks(on); }
    Q_INVOKABLE void checkNow() { model_->checkNow(); }
    Q_INVOKABLE void refresh() { model_->refresh(); }
    // Hands the feedback page to the user's browser.
    Q_INVOKABLE void sendFeedback() const;

signals:
    void automaticChecksChanged();

private:
    std::shared_ptr<UpdatesSettingsModel> model_;
    QString feedback_;
};

}  // namespace kestrovan
