#include "Release.h"

namespace brisolde {

std::optional<SystemVersion> Release::minimumSystem() const {
    return SystemVersion::parse(minimumSystemVersion);
}

bool Release::isSupported(const SystemVersion& system) const {
    const auto minimum = minimumSystem();
    return minimum && system >= *minimum;
}

std::optional<QDateTime> Release::releaseDate() const {
    const QDate day = QDate::fromString(date, QStringLiteral("yyyy-MM-dd"));
    if (!day.isValid()) {
        return std::nullopt;
    }
    return QDateTime(day, QTime(0, 0), Qt::UTC);
}

} // namespace brisolde
