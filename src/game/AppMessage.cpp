/*
 * Turns a notice into display text: its case picks a catalog key, its data becomes the arguments,
 * and UIText joins the two for a locale.
 */
#include "game/AppMessage.h"

#include "text/TextArgument.h"
#include "text/UIText.h"

namespace kestrovan {

namespace {

// There is no catch-all overload, so a case added to the variant does not compile until it has a
// key here.
struct KeyOf {
    const char* operator()(const app_message::StartedFresh&) const { return "ui.message.startedFresh"; }
    const char* operator()(const app_message::TooNew&) const { return "ui.message.tooNew"; }
    const char* operator()(const app_message::RecoveredFromBackup&) const { return "ui.message.recoveredFromBackup"; }
    const char* operator()(const app_message::WriteFailing&) const { return "ui.message.writeFailing"; }
    const char* operator()(const app_message::NotchAppNote&) const { return "ui.message.notchAppNote"; }
    const char* operator()(const app_message::IslandAppNote&) const { return "ui.message.islandAppNote"; }
    const char* operator()(const app_message::SettingsSetAside&) const { return "ui.message.settingsSetAside"; }
};

// Gives the values for the cases that carry data; the others get an empty list. Only file names
// are shown, without their folders: "a/one.json" and "b/two.json" become "one.json, two.json". An
// empty keptAs still gives one argument, an empty text.
std::vector<TextArgument> argumentsOf(const AppMessage& message) {
    if (const auto* fresh = std::get_if<app_message::StartedFresh>(&message)) {
        std::string names;
        for (const auto& file : fresh->keptAs) {
            if (!names.empty()) {
                names += ", ";
            }
            names += file.filename().string();
        }
        return {TextArgument::text(std::move(names))};
    }
    if (const auto* setAside = std::get_if<app_message::SettingsSetAside>(&message)) {
        return {TextArgument::text(setAside->keptAs.filename().string())};
    }
    if (const auto* tooNew = std::get_if<app_message::TooNew>(&message)) {
        return {TextArgument::count(tooNew->version)};
    }
    return {};
}

}  // namespace

std::string AppMessage::key() const {
    // `variant` is the base class's own name, inherited here, so the cast hands std::visit the
    // plain std::variant.
    return std::visit(KeyOf{}, static_cast<const variant&>(*this));
}

std::string AppMessage::text(const TextCatalog& catalog, const Locale& locale) const {
    return UIText::text(catalog, key(), argumentsOf(*this), locale);
}

std::string AppMessage::text() const {
    return text(UIText::catalog(), Locale::current());
}

}  // namespace kestrovan
