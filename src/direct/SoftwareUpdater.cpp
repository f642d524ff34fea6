/*
 * Runs one update check at a time, from the timer or the user's request through the feed, the
 * offer and the download to the verified file. `start` refuses to run without a usable feed, key
 * and build; after that, `check` sets `checking_`, and each way a check can end clears it and
 * calls `schedule`, which arms the timer again or leaves it off. The steps are callbacks of the
 * transport and the driver, so `checking_` stays set while a dialog waits for its answer or a
 * download runs.
 */
#include "direct/SoftwareUpdater.h"

#include "direct/Base64.h"
#include "direct/ReleaseNotes.h"
#include "direct/UpdateVerifier.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

namespace kestrovan {

namespace {

constexpr std::size_t signingKeyBytes = 32;
// The first automatic check waits this long after start, so that launching
// never waits on the network.
constexpr std::int64_t firstCheckDelay = 60;

// The notes of a feed item as plain text: the release-notes subset read, no
// markup of any other kind interpreted.
std::string plainNotes(const std::string& notes) {
    // A heading "New" followed by items "a" and "b" becomes "New", an empty line, "• a" and "• b"
    // on lines of their own.
    std::string text;
    for (const auto& block : ReleaseNotes::blocks(notes)) {
        if (!text.empty()) {
            text += "\n\n";
        }
        if (const auto* heading = std::get_if<ReleaseNotes::Heading>(&block)) {
            text += heading->text;
        } else if (const auto* paragraph = std::get_if<ReleaseNotes::Paragraph>(&block)) {
            text += paragraph->text;
        } else if (const auto* list = std::get_if<ReleaseNotes::List>(&block)) {
            for (std::size_t i = 0; i < list->items.size(); ++i) {
                text += (i == 0 ? "• " : "\n• ") + list->items[i];
            }
        }
    }
    return text;
}

// A file name of safe characters from the address's last part.
std::string downloadName(const FeedItem& item) {
    // Slashes are among the characters removed, so the name cannot lead out of the download
    // folder: "my%20app.zip" becomes "myapp.zip". A name that ends up empty or starts with a dot,
    // ".." included, is replaced by one made from the build number.
    std::string name = QUrl(QString::fromStdString(item.url)).fileName().toStdString();
    name.erase(std::remove_if(name.begin(), name.end(),
                              [](char c) {
                                  return !(std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' ||
                                           c == '_');
                              }),
               name.end());
    if (name.empty() || name.front() == '.') {
        name = "Kestrovan-update-" + std::to_string(item.build);
    }
    return name;
}

}  // namespace

bool isPrivateFolder(const std::filesystem::path& folder) {
    // `lstat` does not follow links, so a symbolic link to a private folder is refused too. The
    // permission bits must match exactly: 0750 fails, and so does the stricter 0500.
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 0777) == 0700;
}

SoftwareUpdater::SoftwareUpdater(Setup setup) : setup_(std::move(setup)) {
    // Each timeout runs a single check; the next one is armed only when that check ends, so a slow
    // check never has another queued behind it.
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, [this] { check(false); });
}

// Returns the reason updates stay off, or none once the engine runs. The checks come before
// `running_` is set, so `check` can rely on a decoded key and a build number.
std::optional<std::string> SoftwareUpdater::start() {
    if (setup_.feed.empty()) {
        return "This build was made without an update feed address, so it cannot check for updates.";
    }
    if (QUrl(QString::fromStdString(setup_.feed)).scheme() != QLatin1String("https")) {
        return "The update feed address of this build is not an https address, so updates stay off.";
    }
    const auto key = decodeBase64(setup_.publicKey);
    if (!key || key->size() != signingKeyBytes) {
        return "This build was made without a valid update signing key, so it cannot check for updates.";
    }
    if (!setup_.build) {
        return "This build has no build number, so updates cannot be compared with it.";
    }
    publicKey_ = *key;
    // Set before the question is asked, because the answer goes through
    // `setAutomaticallyChecksForUpdates`, which arms the timer only while running.
    running_ = true;
    if (!setup_.defaults->boolValue(askedAlreadyKey).value_or(false) && setup_.delegate != nullptr &&
        setup_.delegate->shouldPromptForPermission()) {
        setup_.driver->askPermission([this](bool automatic) {
            // Recorded with the answer rather than when asking, so a question left open when the
            // program quits is asked again at the next start. Until it is answered, this path arms
            // no timer.
            setup_.defaults->setBool(askedAlreadyKey, true);
            setAutomaticallyChecksForUpdates(automatic);
        });
    } else {
        schedule();
    }
    return std::nullopt;
}

bool SoftwareUpdater::automaticallyChecksForUpdates() const {
    return setup_.defaults->boolValue(automaticChecksKey).value_or(false);
}

// Before `start` this only stores the choice, which `start` then reads through `schedule`.
void SoftwareUpdater::setAutomaticallyChecksForUpdates(bool on) {
    setup_.defaults->setBool(automaticChecksKey, on);
    if (running_) {
        schedule();
    }
}

void SoftwareUpdater::schedule() {
    timer_.stop();
    if (!automaticallyChecksForUpdates()) {
        if (setup_.delegate != nullptr) {
            setup_.delegate->willNotScheduleCheck();
        }
        return;
    }
    const std::int64_t last = setup_.defaults->integer(lastCheckKey).value_or(0);
    // With a day's interval, a check 3,600 seconds ago gives a wait of 82,800. A check two days
    // ago, or none at all, gives a value below the minimum and so waits 60. The upper bound
    // matters when the clock was set back: a last check in the future still waits no longer than
    // one interval.
    const std::int64_t wait =
        std::clamp<std::int64_t>(last + setup_.checkInterval - setup_.now(), firstCheckDelay, setup_.checkInterval);
    if (setup_.delegate != nullptr) {
        setup_.delegate->willScheduleCheck();
    }
    timer_.start(std::chrono::seconds(wait));
}

void SoftwareUpdater::check(bool userInitiated) {
    // A request made during another check is dropped, not queued, even when it comes from the
    // user.
    if (!running_ || checking_) {
        return;
    }
    checking_ = true;
    setup_.transport->fetch(QUrl(QString::fromStdString(setup_.feed)), maxFeedBytes,
                            [this, userInitiated](const QByteArray& body, UpdateTransport::Error error) {
                                // Stored before the outcome is known, so a failed fetch also
                                // counts as a check; otherwise a background failure would be
                                // retried after the minimum delay, again and again.
                                setup_.defaults->setInteger(lastCheckKey, setup_.now());
                                if (error) {
                                    fail(*error, userInitiated);
                                    return;
                                }
                                const auto parsed = parseFeed(body);
                                if (const auto* problem = std::get_if<FeedError>(&parsed)) {
                                    fail(problem->message, userInitiated);
                                    return;
                                }
                                // A skipped build stays quiet in the background but is
                                // offered when the user asks.
                                const auto skipped =
                                    userInitiated ? std::nullopt : setup_.defaults->integer(skippedBuildKey);
                                const auto& items = std::get<std::vector<FeedItem>>(parsed);
                                // Only what the maker signed is offered: a build
                                // relabelled as newer, or as one for this system,
                                // is not.
                                std::vector<FeedItem> signedItems;
                                std::copy_if(items.begin(), items.end(), std::back_inserter(signedItems),
                                             [this](const FeedItem& item) { return verifyRelease(item, publicKey_); });
                                // Choosing among the signed items only, instead of choosing first
                                // and verifying afterwards, lets a signed build be offered even
                                // when the feed also lists an unsigned newer one.
                                const auto found = newestOffer(signedItems, *setup_.build, setup_.system, skipped);
                                if (!found) {
                                    // Looks again with the unsigned items included, only to tell
                                    // "nothing new" from "something new but unsigned". When a
                                    // signed build was found, this is never reached and the
                                    // unsigned ones go unmentioned.
                                    if (const auto forged = newestOffer(items, *setup_.build, setup_.system, skipped)) {
                                        fail("The update feed lists build " + std::to_string(forged->build) +
                                                 " without the maker's signature, so it is not offered.",
                                             userInitiated);
                                        return;
                                    }
                                    checking_ = false;
                                    if (userInitiated) {
                                        setup_.driver->showUpToDate(setup_.version);
                                    }
                                    schedule();
                                    return;
                                }
                                offer(*found, userInitiated);
                            });
}

void SoftwareUpdater::offer(const FeedItem& item, bool /*userInitiated*/) {
    // The item is captured by copy because the answer may come long after the feed's callback has
    // returned.
    setup_.driver->showUpdateFound(item, plainNotes(item.notes), [this, item](UpdateUserDriver::Choice choice) {
        switch (choice) {
            case UpdateUserDriver::Choice::download:
                // Returns without clearing `checking_`, so no other check can start during the
                // download; `download` and its callback take over ending the check.
                download(item);
                return;
            case UpdateUserDriver::Choice::skip:
                // Only background checks read this number, so the same build is offered again when
                // the user asks.
                setup_.defaults->setInteger(skippedBuildKey, item.build);
                break;
            case UpdateUserDriver::Choice::later:
                break;
        }
        checking_ = false;
        schedule();
    });
}

void SoftwareUpdater::download(const FeedItem& item) {
    const std::filesystem::path folder = setup_.downloadFolder ? setup_.downloadFolder() : std::filesystem::path();
    // Checked at each download and before anything is written, because the folder may have changed
    // since the start. In a private folder, other ordinary accounts cannot replace the file
    // between its verification and its installation.
    if (folder.empty() || !isPrivateFolder(folder)) {
        // Failures from here on are always shown, even when a background check made the offer,
        // because the user chose to download.
        fail("The download folder is missing or not private, so the update was not downloaded.", true);
        return;
    }
    if (item.length > maxDownloadBytes) {
        fail("The update is larger than any build of Kestrovan should be, so it was not downloaded.", true);
        return;
    }
    const std::filesystem::path file = folder / downloadName(item);
    std::error_code ignored;
    // Clears what an earlier download left under the same name. An absent file is no error, and a
    // failed removal is not reported here.
    std::filesystem::remove(file, ignored);
    setup_.transport->download(QUrl(QString::fromStdString(item.url)), file, item.length,
                               [this, item, file](UpdateTransport::Error error) {
                                   if (error) {
                                       fail(*error, true);
                                       return;
                                   }
                                   // A value is the reason for refusal; the file reaches
                                   // `showReady` only when there is none.
                                   if (const auto refused = verifyDownload(file, item, publicKey_)) {
                                       fail("The downloaded update was deleted: " + *refused + ".", true);
                                       return;
                                   }
                                   checking_ = false;
                                   setup_.driver->showReady(file);
                                   schedule();
                               });
}

// The common end of a failed check. The message is dropped for background checks, but the next
// check is scheduled either way, so one failure does not end automatic checking.
void SoftwareUpdater::fail(const std::string& message, bool userInitiated) {
    checking_ = false;
    if (userInitiated) {
        setup_.driver->showError(message);
    }
    schedule();
}

}  // namespace kestrovan
