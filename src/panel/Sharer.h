#pragma once

// Handing a share card to the desktop. The picker is a small menu under the
// overlay's Share button offering Open (the default image viewer), Save a
// copy… (a file dialog) and Show in folder (the file manager); it reports
// how each showing ends, and Sharer turns that into the panel state's
// `isSharing` flag: set while the menu or a chosen service is up, cleared
// (with onOverlayClosed) when the menu is dismissed or the service is done.

#include "platform/SavePanel.h"

#include <QtQml/qqmlregistration.h>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

namespace kestrovan {

class PanelState;

enum class ShareService { open, saveCopy, showInFolder };

// How one showing of the picker goes: dismissed; or chose, then later
// shared or failed once the chosen service is done.
enum class SharePickerEvent { dismissed, chose, shared, failed };

class SharePicker {
public:
    virtual ~SharePicker() = default;
    // Offers the ways to share `file`. A second showing replaces the first.
    virtual void show(const std::filesystem::path& file, std::function<void(SharePickerEvent)> report) = 0;
};

// Shares one card file for one overlay. Holds the panel state weakly.
class Sharer {
public:
    Sharer(PanelState* panel, std::optional<std::filesystem::path> file, std::shared_ptr<SharePicker> picker);

    const std::optional<std::filesystem::path>& file() const { return file_; }
    // Whether Share can do anything: a file, a picker and a button in a window.
    bool canShare() const { return file_.has_value() && picker_ != nullptr; }
    // The Share button is in a window (false in the still rendering).
    void setAnchored(bool anchored) { anchored_ = anchored; }

    // Shows the picker: nothing without a file, a picker or an anchored
    // button; sets the panel state's isSharing when it still exists.
    void share();

private:
    QPointer<PanelState> panel_;
    std::optional<std::filesystem::path> file_;
    std::shared_ptr<SharePicker> picker_;
    bool anchored_ = false;
};

// The desktop's picker: the overlay's QML menu shows while `open` is true and
// answers with choose() or dismiss(); the services run here. Save a copy…
// asks `chooseSaveLocation` for the place (the program's save dialog, in its
// own window) and writes the copy there.
class MenuSharePicker : public QObject, public SharePicker {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY openChanged)

public:
    explicit MenuSharePicker(QObject* parent = nullptr) : QObject(parent) {}

    void show(const std::filesystem::path& file, std::function<void(SharePickerEvent)> report) override;
    bool isOpen() const { return open_; }
    QString fileName() const;
    // What the save dialog is asked: it starts in the user's pictures folder,
    // or the home folder when there is none, with the card's name.
    SavePanelRequest saveRequest() const;

    // 0 Open, 1 Save a copy…, 2 Show in folder. Save a copy… runs its dialog
    // once the click that chose it is over.
    Q_INVOKABLE void choose(int service);
    // The menu closed without a choice.
    Q_INVOKABLE void dismiss();

    // Without one, Save a copy… fails.
    SavePanel chooseSaveLocation;

Q_SIGNALS:
    void openChanged();

private:
    void setOpen(bool open);
    void report(SharePickerEvent event);
    void done(bool shared);
    void saveCopy();
    void showInFolder();

    bool open_ = false;
    std::filesystem::path file_;
    std::function<void(SharePickerEvent)> report_;
};

}  // namespace kestrovan
