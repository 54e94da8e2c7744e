#pragma once

#include <QHashFunctions>
#include <QString>
#include <QVariantMap>

namespace brisolde {

// The identity of the running application as the update check needs it.
struct AppInfo {
    QString name;
    QString version;
    qint64 build = 0;

    // Reads an information dictionary ("CFBundleDisplayName", "CFBundleName",
    // "CFBundleShortVersionString", "CFBundleVersion"); the application's file or folder at
    // `bundlePath` names it when the dictionary does not.
    static AppInfo fromInfoDictionary(const QVariantMap& info, const QString& bundlePath);

    // The running application, from the values compiled in.
    static AppInfo current();

    // "1.4 (27)".
    QString versionLabel() const;

    bool operator==(const AppInfo&) const = default;
};

inline size_t qHash(const AppInfo& info, size_t seed = 0) {
    return qHashMulti(seed, info.name, info.version, info.build);
}

} // namespace brisolde
