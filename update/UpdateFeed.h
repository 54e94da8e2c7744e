#pragma once

#include "Release.h"
#include "UpdateFeedError.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace brisolde {

// The update feed document: the releases the update server publishes.
struct UpdateFeed {
    static constexpr qint64 supportedSchema = 1;

    qint64 schema = supportedSchema;
    QString app; // kept, never compared with the running application
    QList<Release> releases;

    // Reads a feed document, all or nothing: the schema number first, then the whole document.
    static std::variant<UpdateFeed, UpdateFeedError> decode(const QByteArray& bytes);

    // The document as compact JSON, keys in field order, absent optionals left out.
    QByteArray toJson() const;

    // The releases by build, highest first; equal builds keep their document order.
    QList<Release> sortedReleases() const;

    // The release with the highest build, the first of equal ones; absent for no releases.
    std::optional<Release> latest() const;

    // The first release with this build.
    std::optional<Release> release(qint64 build) const;

    bool operator==(const UpdateFeed&) const = default;
};

} // namespace brisolde
