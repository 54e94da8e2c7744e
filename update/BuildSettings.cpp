#include "BuildSettings.h"

namespace brisolde::BuildSettings {

QString updateHost() {
    return QStringLiteral(BRISOLDE_UPDATE_HOST);
}

QString extraHost() {
    return QStringLiteral(BRISOLDE_EXTRA_HOST);
}

QUrl feedURL() {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(updateHost());
    url.setPath(QStringLiteral("/kestrana/kestrana.json"));
    return url;
}

QVariantMap infoDictionary() {
    return {
        {QStringLiteral("CFBundleName"), QStringLiteral(BRISOLDE_APP_NAME)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(BRISOLDE_APP_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(BRISOLDE_APP_BUILD)},
    };
}

} // namespace brisolde::BuildSettings
