#pragma once

// The program's own update engine. It reads the feed over HTTPS, offers only
// a newer build that runs here and whose release statement the maker signed,
// downloads it into the private download folder, checks its length, its
// SHA-256 and the Ed25519 signature of its bytes against the key this build
// was made with, and only then hands the file to the user.
// Nothing is installed or run by itself; a file that fails a check is deleted
// and the user is told. Automatic checks run only when the user agreed.
//
// Its state lives in the user defaults: "updates.automaticChecks" (Bool),
// "updates.askedAlready" (Bool), "updates.skippedBuild" (whole number) and
// "updates.lastCheck" (seconds since 1970).

#include "direct/AppUpdater.h"
#include "direct/UpdateFeed.h"
#include "direct/UpdateTransport.h"
#include "platform/UserDefaults.h"

#include <QTimer>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrovan {

// The updater's dialogs.
class UpdateUserDriver {
public:
    enum class Choice { download, skip, later };
    virtual ~UpdateUserDriver() = default;
    // Asks once whether to check automatically.
    virtual void askPermission(std::function<void(bool automatic)> answer) = 0;
    virtual void showUpToDate(const std::string& version) = 0;
    // Offers a newer build with its notes as plain text.
    virtual void showUpdateFound(const FeedItem& item, const std::string& notes,
                                 std::function<void(Choice)> answer) = 0;
    // The verified file, ready for the user to install.
    virtual void showReady(const std::filesystem::path& file) = 0;
    virtual void showError(const std::string& message) = 0;
};

class SoftwareUpdater final : public UpdateEngine {
public:
    struct Setup {
        std::string feed;
        std::string publicKey;  // base64
        std::optional<std::int64_t> build;
        std::string version;
        SystemVersion system;
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<UpdateTransport> transport;
        std::shared_ptr<UpdateUserDriver> driver;
        UpdaterDelegate* delegate = nullptr;
        // The private (0700) folder downloads go to.
        std::function<std::filesystem::path()> downloadFolder;
        std::function<std::int64_t()> now;
        std::int64_t checkInterval = 24 * 60 * 60;
    };

    static constexpr std::string_view automaticChecksKey = "updates.automaticChecks";
    static constexpr std::string_view askedAlreadyKey = "updates.askedAlready";
    static constexpr std::string_view skippedBuildKey = "updates.skippedBuild";
    static constexpr std::string_view lastCheckKey = "updates.lastCheck";
    static constexpr qint64 maxFeedBytes = 1 << 20;
    static constexpr qint64 maxDownloadBytes = qint64{512} << 20;

    explicit SoftwareUpdater(Setup setup);

    std::optional<std::string> start() override;
    bool automaticallyChecksForUpdates() const override;
    void setAutomaticallyChecksForUpdates(bool on) override;
    void checkForUpdates() override { check(true); }

    // A check: a user's shows every outcome, a background one only an offer.
    void check(bool userInitiated);
    bool checking() const { return checking_; }

private:
    void schedule();
    void offer(const FeedItem& item, bool userInitiated);
    void download(const FeedItem& item);
    void fail(const std::string& message, bool userInitiated);

    Setup setup_;
    std::vector<std::uint8_t> publicKey_;
    bool running_ = false;
    bool checking_ = false;
    QTimer timer_;
};

// Whether `folder` is a directory of ours that only we can enter (0700).
bool isPrivateFolder(const std::filesystem::path& folder);

}  // namespace kestrovan
