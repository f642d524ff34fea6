/*
 * Checks the way from a stored format to the text shown: filling placeholders, loading catalogues
 * by language, and looking a key up and filling its text. The catalogue tests write small JSON
 * files into a temporary folder and load them afterwards; the tests of shipped texts read the
 * program's own. Failure is a value at each step: formatText gives nullopt, find a null pointer,
 * and the lookups give the key back. The last test sets the environment that the choice of
 * languages is read from.
 */
#include "text/GameText.h"
#include "text/Locale.h"
#include "text/TextArgument.h"
#include "text/TextCatalog.h"
#include "text/UIText.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrovan {
namespace {

namespace fs = std::filesystem;
using A = TextArgument;

// One placeholder that is unknown or does not fit its argument rejects the whole text; nothing
// comes back half filled.
TEST(TextFormatTest, FillsExactlyTheKnownPlaceholders) {
    const Locale en{"en"};
    // Percentages keep at most one decimal and drop a zero one: 0.135 gives "13.5%", 0.3333
    // "33.3%", 0.25 "25%". Positions count from 1, so "%0$@" fails, as does "%3$@" with a single
    // argument; one argument may be used twice by its position.
    const struct {
        const char* format;
        std::vector<TextArgument> arguments;
        std::optional<std::string> expected;
    } cases[] = {
        {"plain", {}, "plain"},
        {"%@ of %@", {A::text("a"), A::text("b")}, "a of b"},
        {"+%@ attack", {A::percent(0.25)}, "+25% attack"},
        {"%@ %@ %@", {A::percent(0.135), A::percent(0.0), A::percent(0.3333)}, "13.5% 0% 33.3%"},
        {"%lld gold", {A::count(-1234)}, "-1234 gold"},
        {"%2$@ before %1$@", {A::text("a"), A::text("b")}, "b before a"},
        {"%1$lld and %1$lld", {A::count(7)}, "7 and 7"},
        {"100%% sure", {}, "100% sure"},
        // Placeholders that do not fit the arguments.
        {"%lld", {A::text("x")}, std::nullopt},
        {"%@", {A::count(1)}, std::nullopt},
        {"%@ %@", {A::text("x")}, std::nullopt},
        {"%3$@", {A::text("x")}, std::nullopt},
        {"%0$@", {A::text("x")}, std::nullopt},
        // Anything printf would take but we do not.
        {"%s", {A::text("x")}, std::nullopt},
        {"%d", {A::count(1)}, std::nullopt},
        {"%n", {A::count(1)}, std::nullopt},
        {"%ld", {A::count(1)}, std::nullopt},
        {"trailing %", {A::count(1)}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatText(c.format, c.arguments, en), c.expected) << c.format;
    }
    // The tokens that keys are built with must be the placeholders formatText accepts for the same
    // kind of argument.
    EXPECT_EQ(A::count(1).token(), "%lld");
    EXPECT_EQ(A::percent(1).token(), "%@");
    EXPECT_EQ(A::text("").token(), "%@");
}

// GoogleTest makes a new fixture object for each test, so no test sees the files of another.
class TextCatalogTest : public ::testing::Test {
protected:
    void write(const std::string& name, const std::string& text) { testing::writeText(dir_ / name, text); }
    testing::TempFolder folder_;
    // Initialised from folder_, so it must stay declared after it: members are built in the order
    // of their declaration.
    fs::path dir_ = folder_.path();
};

// French has no file and is passed over, "ui.a" comes from German, and "ui.b" from English, which
// is not in the list given. The number under "ui.n" is not a text and counts as absent.
TEST_F(TextCatalogTest, PreferredLanguagesFallBackKeyByKeyToEnglish) {
    write("ui.en.json", R"({"ui.a": "A", "ui.b": "B", "ui.n": 5})");
    write("ui.de.json", R"({"ui.a": "Ä"})");
    const auto catalog = TextCatalog::load(dir_, "ui", {"fr", "de"});
    // Ends the test on a null pointer, which the next line would dereference.
    ASSERT_NE(catalog.find("ui.a"), nullptr);
    EXPECT_EQ(*catalog.find("ui.a"), "Ä");
    EXPECT_EQ(*catalog.find("ui.b"), "B");
    EXPECT_EQ(catalog.find("ui.n"), nullptr);
    EXPECT_EQ(catalog.find("ui.c"), nullptr);
}

TEST_F(TextCatalogTest, MissingOrDamagedCatalogsGiveKeysBack) {
    EXPECT_TRUE(TextCatalog::load(dir_ / "nowhere", "ui", {}).empty());
    // In turn: an object broken off before its end, an array in place of an object, bytes that are
    // not UTF-8, and an empty file.
    for (const char* damaged : {"{\"ui.a\": \"A\"", "[\"ui.a\"]", "\xff\xfe", ""}) {
        write("ui.en.json", damaged);
        // A language that is really a path out of the folder must add nothing either.
        const auto catalog = TextCatalog::load(dir_, "ui", {"../../etc/x"});
        EXPECT_TRUE(catalog.empty()) << damaged;
        // The UI's keys carry no placeholders, so the bare key comes back and the argument is not
        // shown.
        EXPECT_EQ(UIText::text(catalog, "ui.a", {A::text("x")}, Locale{}), "ui.a");
    }
}

// A text of a count may be stored as its plural forms: 1 takes "one", every
// other count (and a text without a count) "other"; forms without "other" are
// skipped like any entry that is not a text.
TEST_F(TextCatalogTest, ATextOfACountTakesThePluralFormOfTheCount) {
    write("game.en.json", R"j({"coins %lld": {"one": "%lld coin", "other": "%lld coins"},
        "days %lld": {"other": "%lld days"}, "broken %lld": {"one": "%lld thing"}, "plain %lld": "%lld x"})j");
    const auto catalog = TextCatalog::load(dir_, "game", {});
    struct Case {
        const char* key;
        std::int64_t count;
        const char* expected;
    };
    // 21 takes "other" although it ends in 1. "days" has no "one", so 1 takes "other" too.
    // "broken" was skipped on loading, so its key comes back with the count filled in.
    const std::vector<Case> cases{
        {"coins", 1, "1 coin"}, {"coins", 0, "0 coins"}, {"coins", 21, "21 coins"},
        {"days", 1, "1 days"},  {"plain", 1, "1 x"},     {"broken", 1, "broken 1"},
    };
    for (const auto& c : cases) {
        // The lookup adds the token itself: "coins" with a count finds the entry "coins %lld".
        EXPECT_EQ(GameText::text(catalog, c.key, {A::count(c.count)}, Locale{"en"}), c.expected)
            << c.key << " " << c.count;
    }
    // find() is told no count, so it gives the "other" form.
    ASSERT_NE(catalog.find("coins %lld"), nullptr);
    EXPECT_EQ(*catalog.find("coins %lld"), "%lld coins");
    EXPECT_EQ(catalog.find("broken %lld"), nullptr);
}

TEST_F(TextCatalogTest, UITextFormatsOnlyWithArguments) {
    // The delimiter j is needed: the text holds a parenthesis followed by a quote, which would end
    // a plain raw string.
    write("ui.en.json", R"j({"ui.msg": "Open %@ now (100%%)", "ui.bad": "Open %lld"})j");
    const auto catalog = TextCatalog::load(dir_, "ui", {});
    // Without arguments the text is shown as stored, so even "%%" stays doubled; with them it
    // becomes a single sign.
    EXPECT_EQ(UIText::text(catalog, "ui.msg", {}, Locale{}), "Open %@ now (100%%)");
    EXPECT_EQ(UIText::text(catalog, "ui.msg", {A::text(".claude")}, Locale{}), "Open .claude now (100%)");
    // A text does not fit "%lld", so the key is shown in place of the sentence.
    EXPECT_EQ(UIText::text(catalog, "ui.bad", {A::text(".claude")}, Locale{}), "ui.bad");
}

TEST(UITextTest, ShippedGrantTexts) {
    // A missing text comes back as its key, so differing from the key means it was found.
    EXPECT_NE(UIText::text("ui.grant.panelPrompt"), "ui.grant.panelPrompt");
    const std::string message = UIText::text("ui.grant.panelMessage", {A::text(".codex")});
    EXPECT_NE(message.find(".codex"), std::string::npos);
    EXPECT_EQ(UIText::text("ui.no.such.key"), "ui.no.such.key");
}

TEST(UITextTest, ShippedSkyTextsTakeTheirArguments) {
    const std::vector<A> times{A::text("06:12"), A::text("18:40")};
    const std::vector<A> timesAndCity{A::text("06:12"), A::text("18:40"), A::text("Lisbon")};
    struct Case {
        const char* key;
        std::vector<A> arguments;
        const char* contains;
    };
    // An empty `contains` is found in any text, so for the two texts without arguments the other
    // checks do the work.
    for (const Case& c : std::vector<Case>{{"ui.sky.fromLocation", times, "18:40"},
                                           {"ui.sky.fromZone", timesAndCity, "Lisbon"},
                                           {"ui.sky.fromZoneNoCity", times, "18:40"},
                                           {"ui.sky.servicesOff", {}, ""},
                                           {"ui.sky.denied", {}, ""}}) {
        const std::string text = UIText::text(c.key, c.arguments, Locale{});
        EXPECT_NE(text, c.key);
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
        // A percent sign left over would be an unfilled placeholder or a "%%" shown as stored.
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
    }
}

TEST(LocaleTest, PreferredLanguagesComeFromTheEnvironment) {
    // This one and LC_ALL are not const because the second half of the test changes them.
    testing::TempEnvironmentVariable language("LANGUAGE", "pt_BR:fr");
    testing::TempEnvironmentVariable all("LC_ALL");
    const testing::TempEnvironmentVariable messages("LC_MESSAGES");
    const testing::TempEnvironmentVariable lang("LANG", "de_DE.UTF-8@euro");
    // The LANGUAGE list comes first, then LANG without its charset and modifier; a name with a
    // region is followed by its bare language, "pt_BR" by "pt".
    EXPECT_EQ(preferredLanguages(), (std::vector<std::string>{"pt_BR", "pt", "fr", "de_DE", "de"}));
    // The locale comes from LANG here, although LANGUAGE puts Portuguese first.
    EXPECT_EQ(Locale::current().identifier, "de_DE");
    language.unset();
    // LC_ALL outranks LANG, which still says German, and the C locale names no language, so the
    // list is empty.
    all.set("C.UTF-8");
    EXPECT_TRUE(preferredLanguages().empty());
}

}  // namespace
}  // namespace kestrovan
