#pragma once

#include "SystemVersion.h"

#include <QDateTime>
#include <QHashFunctions>
#include <QString>
#include <QUrl>
#include <optional>

namespace brisolde {

// One published release of the update feed.
struct Release {
    QString version;
    qint64 build = 0; // the only quantity compared with the running application; its identity
    QString minimumSystemVersion;
    QString date;
    QUrl url;
    std::optional<QUrl> notes;
    std::optional<QString> sha256; // only shown; nothing computes it

    qint64 id() const { return build; }

    // The minimum system version parsed; absent when it does not parse.
    std::optional<SystemVersion> minimumSystem() const;

    // Whether `system` meets the minimum; false when the minimum does not parse.
    bool isSupported(const SystemVersion& system) const;

    // `date` read as an ISO 8601 full date (yyyy-MM-dd), midnight UTC; absent otherwise.
    std::optional<QDateTime> releaseDate() const;

    bool operator==(const Release&) const = default;
};

inline size_t qHash(const Release& release, size_t seed = 0) {
    return qHashMulti(seed, release.version, release.build, release.minimumSystemVersion,
                      release.date, release.url, release.notes.value_or(QUrl()),
                      release.sha256.value_or(QString()));
}

} // namespace brisolde
