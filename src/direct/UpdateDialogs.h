#pragma once

// The updater's dialogs: message boxes that show every text as plain text,
// whatever the feed or the server put in it.

#include "direct/SoftwareUpdater.h"

#include <memory>

class QWidget;

namespace kestrovan {

// The dialogs the live updater shows; each box deletes itself when closed.
std::shared_ptr<UpdateUserDriver> makeUpdateDialogs();

// Makes every label inside `widget` show its text literally: no markup, no
// links. Qt guesses the format of the labels a message box makes for itself
// (its informative text among them) and opens their links, whatever format
// the box was given.
void makeLabelsPlain(QWidget& widget);

}  // namespace kestrovan
