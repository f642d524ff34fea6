#pragma once

// The panel's two bundled faces, registered once per registry from a folder of
// TrueType files, and found again by their PostScript names.

#include "base/Log.h"

#include <QtCore/QString>
#include <QtGui/QFont>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace kestrovan {

class FontRegistry {
public:
    static constexpr const char* pixelFace = "PressStart2P-Regular";
    static constexpr const char* textFace = "AtkinsonHyperlegible-Regular";

    // Without a sink the lines go to the program's log, category "fonts".
    explicit FontRegistry(std::optional<std::filesystem::path> folder, LogSink log = {});

    // Registers every "*.ttf" file of the folder with the application's font
    // database. Only the first call does anything: the flag is set before the
    // work, so a failed registration is never tried again.
    void registerFonts();
    bool registered() const { return registered_; }
    // How many files this registry handed to the font database.
    int filesRegistered() const { return filesRegistered_; }

    // Registers, then tells whether both faces resolve to themselves.
    bool fontsAvailable();

    // The family the font database knows a face by, when a registered file
    // carries that PostScript name.
    std::optional<QString> family(const std::string& postScriptName);

    // A font of the face at `pixels` logical pixels; the application's default
    // family when the face is missing.
    QFont font(const std::string& postScriptName, double pixels);

private:
    std::optional<std::filesystem::path> folder_;
    LogChannel log_;
    bool registered_ = false;
    int filesRegistered_ = 0;
    std::map<std::string, QString> families_;
};

// The PostScript name (name record 6) of a TrueType file's "name" table, when
// it has one in a form this reads (Windows Unicode or Macintosh Roman).
std::optional<std::string> postScriptName(const QByteArray& nameTable);

}  // namespace kestrovan
