/*
 * Decides whether a drag holds a Final Cut project and takes it out as XML bytes or as a file
 * path. XML data is preferred, with the newest type first, and file URLs are the fallback. The
 * type lists build on each other and are made once, at first use.
 */
#include "app/timeline/FinalCutTimelineDrop.hpp"

#include <QMimeData>
#include <QUrl>

#include "app/timeline/FinalCutTimeline.hpp"

namespace {

constexpr int kNewestVersion = 20;
constexpr int kOldestVersion = 8;

} // namespace

const QStringList& FinalCutTimelineDrop::versioned()
{
    static const QStringList list = [] {
        QStringList types;
        for (int version = kNewestVersion; version >= kOldestVersion; --version)
            types << QStringLiteral("com.apple.finalcutpro.xml.v1-%1").arg(version);
        return types;
    }();
    return list;
}

const char* FinalCutTimelineDrop::generic() { return "com.apple.finalcutpro.xml"; }

const char* FinalCutTimelineDrop::fileURLs() { return "text/uri-list"; }

const QStringList& FinalCutTimelineDrop::dataTypes()
{
    static const QStringList list = versioned() + QStringList{QString::fromLatin1(generic())};
    return list;
}

const QStringList& FinalCutTimelineDrop::types()
{
    static const QStringList list = dataTypes() + QStringList{QString::fromLatin1(fileURLs())};
    return list;
}

bool FinalCutTimelineDrop::accepts(const QMimeData& data)
{
    // Looks only at the offered formats, not at the bytes, so read can still find every data type
    // empty and fall back to the file.
    for (const QString& type : dataTypes())
        if (data.hasFormat(type))
            return true;
    return timelineFile(data).has_value();
}

std::optional<std::filesystem::path> FinalCutTimelineDrop::timelineFile(const QMimeData& data)
{
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        // The check takes the encoded URL, while the returned path is decoded: "%20" becomes a
        // space.
        if (FinalCutTimeline::accepts(url.toString(QUrl::FullyEncoded).toStdString()))
            return std::filesystem::path(url.toLocalFile().toStdString());
    }
    return std::nullopt;
}

std::optional<FinalCutTimelineDrop> FinalCutTimelineDrop::read(const QMimeData& data)
{
    for (const QString& type : dataTypes()) {
        const QByteArray bytes = data.data(type);
        // A type that is offered but empty is passed over in favour of the next one.
        if (!bytes.isEmpty())
            return fromXml(bytes.toStdString());
    }
    if (auto file = timelineFile(data))
        return fromFile(std::move(*file));
    return std::nullopt;
}
