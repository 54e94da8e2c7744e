#include "SystemVersion.h"

#include "DecimalText.h"

#include <QList>
#include <sys/utsname.h>

namespace brisolde {

std::optional<SystemVersion> SystemVersion::parse(QStringView text) {
    const QList<QStringView> pieces = text.trimmed().split(u'.');
    if (pieces.size() > 3) {
        return std::nullopt;
    }
    qint64 numbers[3] = {0, 0, 0};
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const auto number = decimalInteger(pieces[i]);
        if (!number || *number < 0) {
            return std::nullopt;
        }
        numbers[i] = *number;
    }
    return SystemVersion{numbers[0], numbers[1], numbers[2]};
}

SystemVersion SystemVersion::current() {
    utsname name{};
    if (uname(&name) != 0) {
        return {};
    }
    return fromKernelRelease(QString::fromLocal8Bit(name.release));
}

SystemVersion SystemVersion::fromKernelRelease(QStringView release) {
    // Up to the third dot or the first character that belongs to no number ("-18-amd64").
    qsizetype end = 0;
    int dots = 0;
    while (end < release.size()) {
        const QChar c = release[end];
        if (!(c >= u'0' && c <= u'9') && !(c == u'.' && ++dots < 3)) {
            break;
        }
        ++end;
    }
    return parse(release.first(end)).value_or(SystemVersion{});
}

QString SystemVersion::description() const {
    if (patch != 0) {
        return QStringLiteral("%1.%2.%3").arg(major).arg(minor).arg(patch);
    }
    if (minor != 0) {
        return QStringLiteral("%1.%2").arg(major).arg(minor);
    }
    return QString::number(major);
}

} // namespace brisolde
