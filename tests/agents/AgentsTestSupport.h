#pragma once

// Fakes shared by the grant and watcher tests: a security scope that counts
// its calls, and a transcript reader over a tiny line format ("tokens <id>
// <output>", or "tokens ?" for a line it does not understand) whose files end
// in ".log", kept below "projects" (or, when asked, below "logs"). The
// temporary folder comes from "support/TempFolder.h".

#include "agents/AgentReader.h"
#include "agents/SecurityScope.h"
#include "support/TempFolder.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace kestrovan::testing {

inline void appendText(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::app) << text;
}

// Bookmarks are the folder's path; everything else is set by the test.
class FakeScope final : public SecurityScope {
public:
    Bytes bookmarkData(const std::filesystem::path& folder) const override {
        if (failBookmark) {
            throw std::runtime_error("no bookmark");
        }
        ++bookmarksMade;
        const std::string text = folder.string();
        return Bytes(text.begin(), text.end());
    }
    ResolvedBookmark resolve(const Bytes& bookmark) const override {
        if (failResolve) {
            throw std::runtime_error("does not resolve");
        }
        return ResolvedBookmark{std::string(bookmark.begin(), bookmark.end()), stale};
    }
    bool requiresStart() const override { return mustStart; }
    bool startAccessing(const std::filesystem::path&) override {
        ++starts;
        return startWorks;
    }
    void stopAccessing(const std::filesystem::path&) override { ++stops; }

    bool failBookmark = false;
    bool failResolve = false;
    bool stale = false;
    bool mustStart = false;
    bool startWorks = false;
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    mutable std::atomic<int> bookmarksMade{0};
};

class TallyReader final : public AgentReader {
public:
    TallyReader(Agent agent, std::chrono::system_clock::time_point stamp, bool searchElsewhere = false)
        : folders_(searchElsewhere ? std::span<const std::string_view>(otherFolderList)
                                   : std::span<const std::string_view>(folderList)),
          agent_(agent),
          stamp_(stamp) {}

    Agent agent() const override { return agent_; }
    std::string_view requiredSubfolder() const override { return "projects"; }
    std::span<const std::string_view> searchFolders() const override { return folders_; }
    std::span<const std::string_view> markers() const override { return markers_; }
    bool isLogFile(std::string_view name) const override { return name.ends_with(".log"); }

protected:
    LineResult parsePadded(std::string_view line, const LineContext&) const override {
        std::istringstream words{std::string(line)};
        std::string marker;
        std::string id;
        std::int64_t output = 0;
        if (!(words >> marker >> id) || id == "?" || !(words >> output)) {
            return LineResult::unknown();
        }
        return LineResult::record(TokenRecord{id, stamp_, output});
    }

private:
    static constexpr std::string_view folderList[] = {"projects"};
    static constexpr std::string_view otherFolderList[] = {"logs"};
    static constexpr std::string_view markerList[] = {"tokens"};
    std::span<const std::string_view> folders_;
    std::span<const std::string_view> markers_{markerList};
    Agent agent_;
    std::chrono::system_clock::time_point stamp_;
};

}  // namespace kestrovan::testing
