#pragma once

// What the edition's Qt Quick views bind to: the settings page's singleton
// (the panel's style, the edition's texts and the update rows' model), and
// release notes turned into escaped styled text.

#include "direct/ReleaseNotes.h"
#include "direct/UpdatesSettingsModel.h"

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>

#include <memory>

namespace kestrovan {

// One line of notes as Qt's styled text: every character escaped, code runs
// in a monospaced face and the palette's cyan.
QString styledLine(const std::string& text);

// The blocks as a list of maps: kind ("heading", "paragraph", "list"),
// text (headings as written, escaped; paragraphs styled) and items (styled).
QVariantList notesModel(const std::vector<ReleaseNotes::Block>& blocks);

// Makes `page` what the settings view binds to (the QML singleton
// Kestrovan.Direct/EditionPage) and answers that view,
// qml/EditionSettings.qml of the edition's folder.
QUrl publishEditionPage(const AppSettingsView& page);

// The update rows' model for QML: the switch reads the value read back.
class UpdatesSettingsItem final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool automaticChecks READ automaticChecks NOTIFY changed)
    Q_PROPERTY(QString problem READ problem NOTIFY changed)
    Q_PROPERTY(QString version READ version CONSTANT)
    Q_PROPERTY(QString feedback READ feedback CONSTANT)
public:
    UpdatesSettingsItem(std::shared_ptr<UpdatesSettingsModel> model, std::string feedback, QObject* parent = nullptr);
    ~UpdatesSettingsItem() override;

    bool automaticChecks() const { return model_->automaticChecks(); }
    QString version() const { return QString::fromStdString(model_->version()); }
    QString problem() const { return QString::fromStdString(model_->problem().value_or("")); }
    QString feedback() const { return feedback_; }

    Q_INVOKABLE void setAutomaticChecks(bool on) { model_->setAutomaticChecks(on); }
    Q_INVOKABLE void checkNow() { model_->checkNow(); }
    Q_INVOKABLE void refresh() { model_->refresh(); }
    // Hands the feedback page to the user's browser.
    Q_INVOKABLE void sendFeedback() const;

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<UpdatesSettingsModel> model_;
    QString feedback_;
};

// The settings page's singleton: the panel's style, the page's texts and the
// update rows.
class EditionPage final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* style READ style CONSTANT)
    Q_PROPERTY(QVariantMap texts READ texts CONSTANT)
    Q_PROPERTY(QObject* updates READ updates NOTIFY updatesChanged)
public:
    explicit EditionPage(QObject* parent = nullptr);
    ~EditionPage() override;

    QObject* style() const;
    QVariantMap texts() const { return texts_; }
    QObject* updates() const;
    void setPage(const AppSettingsView& page);

Q_SIGNALS:
    void updatesChanged();

private:
    std::unique_ptr<QObject> style_;
    QVariantMap texts_;
    std::unique_ptr<UpdatesSettingsItem> updates_;
};

}  // namespace kestrovan
