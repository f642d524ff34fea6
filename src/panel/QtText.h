#pragma once

#include <QString>

#include <string>

namespace kestrovan {

// The game's texts are UTF-8; Qt's are UTF-16.
inline QString toQString(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace kestrovan
