#include "direct/UpdateFeed.h"

#include "direct/WhatsNew.h"

#include <QUrl>
#include <QXmlStreamReader>

#include <tuple>

namespace kestrovan {

namespace {

constexpr std::int64_t noBuild = -1;

// An item being read: the build stays noBuild until one is found.
using Draft = FeedItem;

std::optional<FeedItem> finished(const Draft& draft) {
    const QUrl url(QString::fromStdString(draft.url), QUrl::StrictMode);
    if (draft.build == noBuild || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty() ||
        draft.length <= 0 || draft.signature.empty()) {
        return std::nullopt;
    }
    return FeedItem{draft.build,     draft.shortVersion,  draft.url,  draft.length,
                    draft.signature, draft.minimumSystem, draft.notes};
}

void readEnclosure(const QXmlStreamAttributes& attributes, Draft& draft) {
    for (const auto& attribute : attributes) {
        const auto name = attribute.name();
        const std::string value = attribute.value().toString().toStdString();
        if (name == QLatin1String("url")) {
            draft.url = value;
        } else if (name == QLatin1String("length")) {
            draft.length = WhatsNew::parseBuild(value).value_or(0);
        } else if (name == QLatin1String("edSignature")) {
            draft.signature = value;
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
                draft->build = noBuild;
            } else if (!draft) {
                continue;
            } else if (name == QLatin1String("enclosure")) {
                readEnclosure(reader.attributes(), *draft);
            } else if (name == QLatin1String("version")) {
                draft->build = WhatsNew::parseBuild(reader.readElementText().trimmed().toStdString()).value_or(noBuild);
            } else if (name == QLatin1String("shortVersionString")) {
                draft->shortVersion = reader.readElementText().trimmed().toStdString();
            } else if (name == QLatin1String("minimumSystemVersion")) {
                draft->minimumSystem = parseSystemVersion(reader.readElementText().trimmed().toStdString());
            } else if (name == QLatin1String("description")) {
                // Text only: markup inside the notes is never interpreted.
                draft->notes = reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed().toStdString();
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
