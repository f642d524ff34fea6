#include "direct/UpdateFeed.h"

#include "direct/WhatsNew.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <charconv>
#include <tuple>

namespace kestrovan {

namespace {

constexpr std::int64_t noBuild = -1;

// An item being read: the build stays noBuild until one is found.
struct Draft {
    FeedItem item;
    bool unreadableSystem = false;
};

bool isSha256(const std::string& text) {
    return text.size() == 64 && std::all_of(text.begin(), text.end(),
                                            [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

std::optional<FeedItem> finished(const Draft& draft) {
    const FeedItem& item = draft.item;
    const QUrl url(QString::fromStdString(item.url), QUrl::StrictMode);
    if (item.build == noBuild || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        item.length <= 0 || !isSha256(item.sha256) || item.signature.empty() || item.releaseSignature.empty() ||
        draft.unreadableSystem) {
        return std::nullopt;
    }
    return item;
}

void readEnclosure(const QXmlStreamAttributes& attributes, FeedItem& draft) {
    for (const auto& attribute : attributes) {
        const auto name = attribute.name();
        const std::string value = attribute.value().toString().toStdString();
        if (name == QLatin1String("url")) {
            draft.url = value;
        } else if (name == QLatin1String("length")) {
            draft.length = WhatsNew::parseBuild(value).value_or(0);
        } else if (name == QLatin1String("sha256")) {
            draft.sha256 = value;
        } else if (name == QLatin1String("edSignature")) {
            draft.signature = value;
        } else if (name == QLatin1String("edReleaseSignature")) {
            draft.releaseSignature = value;
        } else if (name == QLatin1String("version") && draft.build == noBuild) {
            draft.build = WhatsNew::parseBuild(value).value_or(noBuild);
        } else if (name == QLatin1String("shortVersionString") && draft.shortVersion.empty()) {
            draft.shortVersion = value;
        }
    }
}

}  // namespace

std::variant<std::vector<FeedItem>, FeedError> parseFeed(const QByteArray& document) {
    QXmlStreamReader reader(document);
    std::vector<FeedItem> items;
    std::optional<Draft> draft;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            if (name == QLatin1String("item")) {
                draft = Draft{};
                draft->item.build = noBuild;
            } else if (!draft) {
                continue;
            } else if (name == QLatin1String("enclosure")) {
                readEnclosure(reader.attributes(), draft->item);
            } else if (name == QLatin1String("version")) {
                draft->item.build =
                    WhatsNew::parseBuild(reader.readElementText().trimmed().toStdString()).value_or(noBuild);
            } else if (name == QLatin1String("shortVersionString")) {
                draft->item.shortVersion = reader.readElementText().trimmed().toStdString();
            } else if (name == QLatin1String("minimumSystemVersion")) {
                draft->item.minimumSystem = parseMinimumSystem(reader.readElementText().trimmed().toStdString());
                draft->unreadableSystem = !draft->item.minimumSystem;
            } else if (name == QLatin1String("description")) {
                // Text only: markup inside the notes is never interpreted.
                draft->item.notes =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
            }
        } else if (reader.isEndElement() && reader.name() == QLatin1String("item") && draft) {
            if (auto item = finished(*draft)) {
                items.push_back(std::move(*item));
            }
            draft.reset();
        }
    }
    if (reader.hasError()) {
        return FeedError{"the update feed is not readable: " + reader.errorString().toStdString()};
    }
    return items;
}

std::optional<SystemVersion> parseMinimumSystem(std::string_view text) {
    int numbers[3] = {0, 0, 0};
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (at == end || *at < '0' || *at > '9') {
            return std::nullopt;
        }
        const auto [next, error] = std::from_chars(at, end, numbers[i]);
        if (error != std::errc{}) {
            return std::nullopt;
        }
        at = next;
        if (at == end) {
            return SystemVersion{numbers[0], numbers[1], numbers[2]};
        }
        if (*at != '.') {
            return std::nullopt;
        }
        ++at;
    }
    return std::nullopt;
}

std::optional<std::string> releaseStatement(const FeedItem& item) {
    if (std::any_of(item.shortVersion.begin(), item.shortVersion.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
        return std::nullopt;
    }
    std::string system = "none";
    if (item.minimumSystem) {
        system = std::to_string(item.minimumSystem->major) + '.' + std::to_string(item.minimumSystem->minor) + '.' +
                 std::to_string(item.minimumSystem->patch);
    }
    return "Kestrovan release\nbuild: " + std::to_string(item.build) + "\nversion: " + item.shortVersion +
           "\nminimum system: " + system + "\nlength: " + std::to_string(item.length) + "\nsha256: " + item.sha256 +
           "\n";
}

std::optional<FeedItem> newestOffer(const std::vector<FeedItem>& items, std::int64_t currentBuild, SystemVersion system,
                                    std::optional<std::int64_t> skippedBuild) {
    const auto key = [](const SystemVersion& v) { return std::tie(v.major, v.minor, v.patch); };
    std::optional<FeedItem> best;
    for (const FeedItem& item : items) {
        if (item.build <= currentBuild || item.build == skippedBuild) {
            continue;
        }
        if (item.minimumSystem && key(*item.minimumSystem) > key(system)) {
            continue;
        }
        if (!best || item.build > best->build) {
            best = item;
        }
    }
    return best;
}

}  // namespace kestrovan
