// Holds the source tree to the module table in src/MODULES.md: a module includes
// only itself and the modules its row lists, every folder in src/ has a row,
// Qt, X11 and D-Bus headers appear only where the row names them, and each
// module's CMakeLists.txt passes exactly its row's modules as DEPS.

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// One row of the table; the module's name is the key of the map that holds it. The folder should
// be "src/" and that name.
struct ModuleRow {
    int level = 0;
    std::string folder;
    std::set<std::string> deps;
    // Kept as the cell's text and searched for a library's name, so "Qt 6" allows Qt.
    std::string outsideLibraries;
};

// Backticks go as well as blanks, so a folder written as code in the table compares equal to the
// plain path. Text of nothing else gives an empty string.
std::string trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t`");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t`") - first + 1);
}

// getline yields no part after a final separator, so the bar that closes a table row adds no cell,
// while an empty cell before that bar still counts.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    for (std::string part; std::getline(in, part, separator);) {
        parts.push_back(trim(part));
    }
    return parts;
}

// A file that cannot be opened gives an empty string, which checkCMakeDeps then reports as having
// no call.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Reads the table's rows, in order; reports malformed rows and rows out of level order.
std::map<std::string, ModuleRow> readTable(const fs::path& table, std::vector<std::string>& problems) {
    std::map<std::string, ModuleRow> rows;
    std::ifstream in(table);
    if (!in) {
        problems.push_back(table.string() + ": cannot read the module table");
        return rows;
    }
    int lineNumber = 0;
    int previousLevel = 0;
    for (std::string line; std::getline(in, line);) {
        ++lineNumber;
        if (!line.starts_with("|")) {
            continue;
        }
        // The leading bar is dropped so that cells[0] is the level: "| 1 | high | `src/high` | low
        // | Qt 6 |" gives 1, high, src/high, low and Qt 6.
        auto cells = split(line.substr(1), '|');
        if (cells.size() < 5 || cells[0] == "level" || cells[0].starts_with("---")) {
            continue;
        }
        const std::string where = "src/MODULES.md:" + std::to_string(lineNumber) + ": ";
        ModuleRow row;
        try {
            row.level = std::stoi(cells[0]);
        } catch (const std::exception&) {
            // The row stays in the table with level 0, so its module is still checked. After a row
            // of a higher level it is reported as out of order too.
            problems.push_back(where + "level '" + cells[0] + "' is not a number");
        }
        if (row.level < previousLevel) {
            problems.push_back(where + cells[1] + " is out of level order");
        }
        // Follows the row even when it is out of order, so levels 1, 0, 1 bring one report, for
        // the 0. Equal levels in a row are in order.
        previousLevel = row.level;
        row.folder = cells[2];
        for (const auto& dep : split(cells[3], ',')) {
            // A dash of either kind stands for no dependencies.
            if (!dep.empty() && dep != "—" && dep != "-") {
                row.deps.insert(dep);
            }
        }
        row.outsideLibraries = cells[4];
        // emplace leaves an existing entry alone, so the first of two rows for a module is the one
        // that counts.
        if (!rows.emplace(cells[1], row).second) {
            problems.push_back(where + cells[1] + " has two rows");
        }
    }
    // Needs the complete map, since a row may name a module whose own row comes later.
    for (const auto& [name, row] : rows) {
        if (row.folder != "src/" + name) {
            problems.push_back("src/MODULES.md: " + name + "'s folder should be src/" + name + ", not " + row.folder);
        }
        for (const auto& dep : row.deps) {
            const auto found = rows.find(dep);
            if (found == rows.end()) {
                // The level must be strictly lower, which rules out cycles and a module that lists
                // itself.
                problems.push_back("src/MODULES.md: " + name + " may depend on " + dep + ", which has no row");
            } else if (found->second.level >= row.level) {
                problems.push_back("src/MODULES.md: " + name + " (level " + std::to_string(row.level) +
                                   ") depends on " + dep + " (level " + std::to_string(found->second.level) +
                                   "), not a lower level");
            }
        }
    }
    return rows;
}

// The delimiter ('"' or '<') and the path of an #include line; none for other lines.
std::optional<std::pair<char, std::string>> includeOf(const std::string& line) {
    // Blanks may stand before and after the '#', as in " #  include <X11/Xlib.h>".
    std::size_t at = line.find_first_not_of(" \t");
    if (at == std::string::npos || line[at] != '#') {
        return std::nullopt;
    }
    at = line.find_first_not_of(" \t", at + 1);
    // A line that ends too early compares unequal here. A longer word such as include_next passes,
    // but its next character is no delimiter, so the check below turns it away.
    if (at == std::string::npos || line.compare(at, 7, "include") != 0) {
        return std::nullopt;
    }
    at = line.find_first_not_of(" \t", at + 7);
    if (at == std::string::npos || (line[at] != '"' && line[at] != '<')) {
        return std::nullopt;
    }
    const char open = line[at];
    // The path ends at the first matching delimiter, so a comment after it does no harm.
    const std::size_t end = line.find(open == '"' ? '"' : '>', at + 1);
    if (end == std::string::npos) {
        return std::nullopt;
    }
    return std::pair{open, line.substr(at + 1, end - at - 1)};
}

// Covers a to z whatever the locale. checkCMakeDeps uses it to find where a module's name ends, so
// a digit or an underscore ends one.
bool isLower(char c) {
    return (c >= 'a' && c <= 'z');
}

// Which of the libraries kept to their own modules an angle-bracket header
// belongs to, by the name a row's "outside libraries" cell must give it.
std::vector<std::string> restrictedLibraries(const std::string& header) {
    // One header can belong to two libraries: QtDBus/QDBusMessage gives Qt and D-Bus, and the row
    // must then allow both. Other headers, such as those of the standard library, give an empty
    // list and are not restricted.
    std::vector<std::string> libraries;
    if (header.starts_with("Q")) {
        libraries.push_back("Qt");
    }
    if (header.starts_with("X11/") || header.starts_with("xcb/") || header.starts_with("Xlib")) {
        libraries.push_back("X11");
    }
    if (header.starts_with("dbus/") || header.starts_with("QtDBus/") || header.starts_with("QDBus")) {
        libraries.push_back("D-Bus");
    }
    return libraries;
}

// Reports the includes in the module's .h and .cpp files that its row does not allow. The module's
// folder must exist, since the directory iterator throws otherwise; checkTree makes sure of that
// first.
void checkIncludes(const fs::path& root, const std::string& name, const ModuleRow& row,
                   const std::map<std::string, ModuleRow>& rows, std::vector<std::string>& problems) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src" / name)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    // The iterator's order is unspecified; sorting keeps the reports in the same order from run to
    // run.
    std::sort(files.begin(), files.end());
    for (const auto& file : files) {
        std::ifstream in(file);
        // Relative to the root, so that a report reads src/low/Up.cpp:2 wherever the tree lies.
        const std::string shown = fs::relative(file, root).string();
        int lineNumber = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNumber;
            const std::string where = shown + ":" + std::to_string(lineNumber) + ": ";
            const auto include = includeOf(line);
            if (!include) {
                continue;
            }
            const auto& [open, path] = *include;
            // The part before the first slash is taken as the module, so "low/A.h" belongs to low.
            // A quoted path without a slash names no module and is not judged.
            if (open == '"' && path.find('/') != std::string::npos) {
                const std::string target = path.substr(0, path.find('/'));
                if (target == name || row.deps.contains(target)) {
                    continue;
                }
                // Tells a module that exists but is not listed in the row from a name that has no
                // row at all.
                problems.push_back(where + "includes \"" + path + "\", but " +
                                   (rows.contains(target) ? name + "'s row in src/MODULES.md does not list " + target
                                                          : target + " is no module in src/MODULES.md"));
            } else if (open == '<') {
                for (const auto& library : restrictedLibraries(path)) {
                    if (row.outsideLibraries.find(library) == std::string::npos) {
                        problems.push_back(where + "includes <" + path + "> (" + library + "), but " + name +
                                           "'s row in src/MODULES.md does not allow " + library);
                    }
                }
            }
        }
    }
}

// kestrovan_module(<name> DEPS ...) must list exactly the row's modules, and no
// other module's target may be linked beside it.
void checkCMakeDeps(const fs::path& root, const std::string& name, const ModuleRow& row,
                    std::vector<std::string>& problems) {
    const std::string where = "src/" + name + "/CMakeLists.txt: ";
    const std::string text = readFile(root / "src" / name / "CMakeLists.txt");
    const std::size_t call = text.find("kestrovan_module(");
    // Passes a failed search on, so a missing call and a call without a closing parenthesis end in
    // the same report.
    const std::size_t close = call == std::string::npos ? call : text.find(')', call);
    if (close == std::string::npos) {
        problems.push_back(where + "no kestrovan_module(...) call");
        return;
    }
    const std::size_t open = call + std::string_view("kestrovan_module(").size();
    // Reading by words lets the call span several lines. "high DEPS low LIBS Qt6::Core" gives the
    // name high and the one dependency low.
    std::istringstream words(text.substr(open, close - open));
    std::string word;
    words >> word;
    if (word != name) {
        problems.push_back(where + "kestrovan_module names " + word + ", not " + name);
    }
    // A set, like the row's, so neither order nor repetition in the CMake file makes a difference.
    std::set<std::string> deps;
    bool inDeps = false;
    while (words >> word) {
        // Either keyword ends the list before it; only words after DEPS are collected, and those
        // after LIBS are passed over.
        if (word == "DEPS" || word == "LIBS") {
            inDeps = word == "DEPS";
        } else if (inDeps) {
            deps.insert(word);
        }
    }
    // Writes the names for a message in sorted order; an empty set reads "nothing" rather than
    // leaving a gap in the sentence.
    const auto listed = [](const std::set<std::string>& names) {
        std::string out;
        for (const auto& n : names) {
            out += (out.empty() ? "" : ", ") + n;
        }
        return out.empty() ? std::string("nothing") : out;
    };
    if (deps != row.deps) {
        problems.push_back(where + "DEPS are " + listed(deps) + ", but src/MODULES.md lists " + listed(row.deps));
    }
    // Searches the whole file, the call included, for both spellings of a target. Names after DEPS
    // are bare and so do not match.
    for (const std::string prefix : {"kestrovan_", "Kestrovan::"}) {
        for (std::size_t at = text.find(prefix); at != std::string::npos; at = text.find(prefix, at + 1)) {
            // The match is the tail of a longer identifier, such as my_kestrovan_low, and names no
            // target of ours.
            if (at > 0 && (isLower(text[at - 1]) || text[at - 1] == '_')) {
                continue;
            }
            std::size_t end = at + prefix.size();
            while (end < text.size() && isLower(text[end])) {
                ++end;
            }
            const std::string other = text.substr(at + prefix.size(), end - at - prefix.size());
            // "module" comes from the call to kestrovan_module, and a module may name its own
            // target. Any other name is reported even if DEPS lists it, since DEPS is the place to
            // link it.
            if (other != "module" && other != name) {
                problems.push_back(where + "links " + text.substr(at, end - at) + " outside kestrovan_module's DEPS");
            }
        }
    }
}

// Compares table and folders in both directions, then checks the includes and the CMake file of
// each module that has both. Problems are collected instead of stopping at the first, so one run
// shows them all.
std::vector<std::string> checkTree(const fs::path& root) {
    std::vector<std::string> problems;
    const auto rows = readTable(root / "src" / "MODULES.md", problems);
    for (const auto& entry : fs::directory_iterator(root / "src")) {
        const std::string name = entry.path().filename().string();
        // Plain files directly in src/, such as MODULES.md itself, need no row.
        if (entry.is_directory() && !rows.contains(name)) {
            problems.push_back("src/" + name + ": module folder has no row in src/MODULES.md");
        }
    }
    for (const auto& [name, row] : rows) {
        if (!fs::is_directory(root / "src" / name)) {
            problems.push_back("src/MODULES.md: " + name + " has a row but no folder src/" + name);
            // Without the folder, checkIncludes would throw instead of adding to the report.
            continue;
        }
        checkIncludes(root, name, row, rows, problems);
        checkCMakeDeps(root, name, row, problems);
    }
    return problems;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += "  " + line + "\n";
    }
    return out;
}

TEST(Structure, SourceTreeFollowsModuleTable) {
    // The real tree is checked as a whole, so one failure lists its breaches together.
    const auto problems = checkTree(KESTROVAN_SOURCE_DIR);
    EXPECT_TRUE(problems.empty()) << "src/ breaks the rules of src/MODULES.md:\n" << joinLines(problems);
}

// A two-module tree where "high" may use "low" and Qt; each case breaks one rule.
TEST(Structure, CatchesEachKindOfBreach) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;  // in the one problem reported; empty when none is
    };
    // An empty expected text marks the case that must pass: it uses the module itself, a listed
    // module and an allowed library.
    const Case cases[] = {
        {"src/high/Fine.cpp", "// uses\n#include \"low/A.h\"\n#include \"high/B.h\"\n#include <QtCore/QString>\n", ""},
        {"src/low/Up.cpp", "// wrong way\n#include \"high/B.h\"\n", "src/low/Up.cpp:2: includes \"high/B.h\""},
        {"src/low/Odd.h", "#include \"nowhere/C.h\"\n", "nowhere is no module"},
        {"src/low/Qt.h", "#include <QString>\n", "src/low/Qt.h:1: includes <QString> (Qt), but low's row"},
        {"src/low/X.cpp", "\n #  include <X11/Xlib.h>\n", "src/low/X.cpp:2: includes <X11/Xlib.h> (X11)"},
        {"src/low/Bus.cpp", "#include <dbus/dbus.h>\n", "(D-Bus), but"},
        {"src/high/Bus.cpp", "#include <QtDBus/QDBusMessage>\n", "(D-Bus), but"},
        {"src/stray/A.h", "", "src/stray: module folder has no row"},
        {"src/high/CMakeLists.txt", "kestrovan_module(high LIBS Foo)\n",
         "DEPS are nothing, but src/MODULES.md lists low"},
        {"src/high/CMakeLists.txt",
         "kestrovan_module(high DEPS low)\ntarget_link_libraries(kestrovan_high PUBLIC kestrovan_low)\n",
         "links kestrovan_low outside"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A fresh tree for each case, so that no breach is carried over into the next one.
        kestrovan::testing::TempFolder root;
        fs::create_directories(root.path() / "src" / "low");
        fs::create_directories(root.path() / "src" / "high");
        // The dash, the backticks and the two heading lines also put readTable through the forms
        // it has to cope with. Low's cell "standard library" holds none of the restricted names,
        // so Qt, X11 and D-Bus are all refused there.
        kestrovan::testing::writeText(root.path() / "src" / "MODULES.md",
                                      "| level | module | folder | may depend on | outside libraries |\n"
                                      "|---|---|---|---|---|\n"
                                      "| 0 | low | `src/low` | — | standard library |\n"
                                      "| 1 | high | `src/high` | low | Qt 6 |\n");
        kestrovan::testing::writeText(root.path() / "src" / "low" / "CMakeLists.txt", "kestrovan_module(low)\n");
        kestrovan::testing::writeText(root.path() / "src" / "high" / "CMakeLists.txt",
                                      "kestrovan_module(high DEPS low LIBS Qt6::Core)\n");
        // Creates src/stray for the one case whose folder has no row; for the others the folder is
        // already there.
        fs::create_directories((root.path() / c.file).parent_path());
        // Written after the valid files, so a case that names a CMakeLists.txt replaces the one
        // above.
        kestrovan::testing::writeText(root.path() / c.file, c.text);
        if (fs::is_directory(root.path() / "src" / "stray")) {
            kestrovan::testing::writeText(root.path() / "src" / "stray" / "CMakeLists.txt",
                                          "kestrovan_module(stray)\n");
        }
        const auto problems = checkTree(root.path());
        if (std::string(c.expected).empty()) {
            EXPECT_TRUE(problems.empty()) << joinLines(problems);
        } else {
            // Exactly one problem shows that the breach sets off no other rule. The assertion also
            // ends the test before problems[0] is read from an empty list.
            ASSERT_EQ(problems.size(), 1u) << joinLines(problems);
            EXPECT_NE(problems[0].find(c.expected), std::string::npos) << problems[0];
        }
    }
}

// Levels run 1, 0, 1, so low is out of order, and high and peer share a level. High's dependency
// on low is fine, as 0 is below 1. Folders and CMake files agree with the table, which leaves the
// levels as the only thing to report.
TEST(Structure, TableRowsMustClimb) {
    kestrovan::testing::TempFolder root;
    fs::create_directories(root.path() / "src");
    kestrovan::testing::writeText(root.path() / "src" / "MODULES.md",
                                  "| level | module | folder | may depend on | outside libraries |\n"
                                  "|---|---|---|---|---|\n"
                                  "| 1 | high | `src/high` | low, peer | |\n"
                                  "| 0 | low | `src/low` | — | |\n"
                                  "| 1 | peer | `src/peer` | — | |\n");
    for (const char* name : {"low", "high", "peer"}) {
        fs::create_directories(root.path() / "src" / name);
    }
    kestrovan::testing::writeText(root.path() / "src" / "high" / "CMakeLists.txt",
                                  "kestrovan_module(high DEPS low peer)\n");
    kestrovan::testing::writeText(root.path() / "src" / "low" / "CMakeLists.txt", "kestrovan_module(low)\n");
    kestrovan::testing::writeText(root.path() / "src" / "peer" / "CMakeLists.txt", "kestrovan_module(peer)\n");
    // Joined into one text because two problems are expected, and each is searched for without
    // relying on their order.
    const std::string problems = joinLines(checkTree(root.path()));
    EXPECT_NE(problems.find("low is out of level order"), std::string::npos) << problems;
    EXPECT_NE(problems.find("high (level 1) depends on peer (level 1), not a lower level"), std::string::npos)
        << problems;
}

}  // namespace
