#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>
#include <compare>
#include <optional>

namespace brisolde {

// An operating-system version of up to three numbers, ordered number by number.
struct SystemVersion {
    qint64 major = 0;
    qint64 minor = 0;
    qint64 patch = 0;

    // "26", "26.1" or "26.1.2", white space around allowed; absent for anything else.
    static std::optional<SystemVersion> parse(QStringView text);

    // The running kernel's release.
    static SystemVersion current();

    // A kernel release as uname gives it: its leading numbers ("6.1.0-18-amd64" is 6.1.0),
    // 0 for those missing.
    static SystemVersion fromKernelRelease(QStringView release);

    // "26", "26.1" or "26.0.3": trailing zero numbers left out.
    QString description() const;

    auto operator<=>(const SystemVersion&) const = default;
};

inline size_t qHash(const SystemVersion& version, size_t seed = 0) {
    return qHashMulti(seed, version.major, version.minor, version.patch);
}

} // namespace brisolde
