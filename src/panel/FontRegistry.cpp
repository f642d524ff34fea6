/*
 * Loads TrueType files into Qt's application font database and maps the PostScript name read from
 * each file to the family name Qt gives it. Lookups start the registration themselves, so callers
 * need no set-up call, but the Qt GUI application must exist by then. A face that cannot be found
 * yields a default font rather than an error.
 */
#include "panel/FontRegistry.h"

#include <QtGui/QFontDatabase>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QRawFont>
#include <QtGui/QScreen>

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <vector>

namespace kestrovan {

namespace {

// Reads big-endian, as TrueType stores numbers: bytes 1 and 2 give 258. The unsigned casts keep
// bytes from 0x80 up from sign-extending, and the caller must ensure that at + 1 is inside the
// table.
std::uint16_t read16(const QByteArray& bytes, qsizetype at) {
    return static_cast<std::uint16_t>((static_cast<unsigned char>(bytes[at]) << 8) |
                                      static_cast<unsigned char>(bytes[at + 1]));
}

}  // namespace

std::optional<std::string> postScriptName(const QByteArray& table) {
    if (table.size() < 6) {
        return std::nullopt;
    }
    const qsizetype count = read16(table, 2);
    const qsizetype storage = read16(table, 4);
    for (qsizetype i = 0; i < count; ++i) {
        // Records of 12 bytes follow a 6-byte header: record 2 starts at 30 and needs a table of
        // at least 42 bytes.
        const qsizetype record = 6 + i * 12;
        if (record + 12 > table.size()) {
            return std::nullopt;
        }
        const std::uint16_t platform = read16(table, record);
        const std::uint16_t nameID = read16(table, record + 6);
        const qsizetype length = read16(table, record + 8);
        // String offsets count from the storage area, not from the table's start. The sum is made
        // in qsizetype, so it cannot wrap at 16 bits before the bounds check.
        const qsizetype offset = storage + read16(table, record + 10);
        if (nameID != 6 || offset + length > table.size()) {
            continue;
        }
        std::string name;
        if (platform == 3 || platform == 0) {
            // UTF-16 big-endian; PostScript names are printable ASCII.
            for (qsizetype at = offset; at + 1 < offset + length; at += 2) {
                name.push_back(static_cast<char>(read16(table, at) & 0x7f));
            }
        } else if (platform == 1) {
            name.assign(table.constData() + offset, static_cast<std::size_t>(length));
        } else {
            continue;
        }
        if (!name.empty()) {
            return name;
        }
    }
    return std::nullopt;
}

FontRegistry::FontRegistry(std::optional<std::filesystem::path> folder, LogSink log)
    : folder_(std::move(folder)), log_("Kestrovan", "fonts", std::move(log)) {}

void FontRegistry::registerFonts() {
    if (registered_) {
        return;
    }
    registered_ = true;

    std::vector<std::filesystem::path> files;
    std::error_code error;
    if (folder_) {
        // The error_code forms keep a missing or unreadable folder from throwing; the loop ends
        // and files already found are kept.
        for (std::filesystem::directory_iterator it(*folder_, error), end; !error && it != end; it.increment(error)) {
            if (it->path().extension() == ".ttf") {
                files.push_back(it->path());
            }
        }
    }
    // Directory order is unspecified. Sorting makes it repeatable which file wins when two carry
    // the same PostScript name: the later path overwrites the earlier.
    std::sort(files.begin(), files.end());
    if (files.empty()) {
        log_.error("no bundled fonts found");
        return;
    }
    for (const auto& file : files) {
        const QString path = QString::fromStdString(file.string());
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
        const std::string fileName = file.filename().string();
        if (families.isEmpty()) {
            // The font database gives no reason for a refusal.
            log_.error("font " + fileName + " failed to register: unknown error");
            continue;
        }
        ++filesRegistered_;
        // Opened only to reach the name table, so the size has no effect. A file without a
        // readable name still counts as registered, but family cannot find it.
        const QRawFont raw(path, 10);
        if (const auto name = raw.isValid() ? postScriptName(raw.fontTable("name")) : std::nullopt) {
            families_[*name] = families.front();
        }
    }
}

std::optional<QString> FontRegistry::family(const std::string& name) {
    registerFonts();
    const auto found = families_.find(name);
    if (found == families_.end()) {
        return std::nullopt;
    }
    return found->second;
}

bool FontRegistry::fontsAvailable() {
    registerFonts();
    for (const char* face : {pixelFace, textFace}) {
        const auto family = this->family(face);
        if (!family) {
            return false;
        }
        // Ask for the face and read back what the database resolved it to:
        // a substituted face gives another family.
        const QFont font = this->font(face, 10);
        if (QFontInfo(font).family() != *family) {
            return false;
        }
    }
    return true;
}

QFont FontRegistry::font(const std::string& name, double pixels) {
    QFont font;
    if (const auto family = this->family(name)) {
        font = QFont(*family);
    }
    // Qt Quick turns points into logical pixels at the screen's logical
    // resolution; the panel measures in logical pixels.
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen != nullptr && screen->logicalDotsPerInchY() > 0 ? screen->logicalDotsPerInchY() : 72.0;
    // At 96 dpi, 16 pixels become 16 * 72 / 96 = 12 points; the fallback of 72 makes both units
    // equal. The lower limit of 0.5 keeps the size positive, as setPointSizeF requires.
    font.setPointSizeF(std::max(pixels, 0.5) * 72.0 / dpi);
    return font;
}

}  // namespace kestrovan
