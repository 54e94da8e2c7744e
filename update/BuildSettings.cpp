#include "BuildSettings.h"

namespace brisolde::BuildSettings {

QString updateHost() {
    return QStringLiteral(BRISOLDE_UPDATE_HOST);
}

QString extraHost() {
    return QStringLiteral(BRISOLDE_EXTRA_HOST);
}

QString feedURL() {
    return QStringLiteral("https://") + updateHost() + QStringLiteral("/kestrana/kestrana.json");
}

QVariantMap infoDictionary() {
    return {
        {QStringLiteral("CFBundleName"), QStringLiteral(BRISOLDE_APP_NAME)},
        {QStringLiteral("CFBundleShortVersionString"), QStringLiteral(BRISOLDE_APP_VERSION)},
        {QStringLiteral("CFBundleVersion"), QStringLiteral(BRISOLDE_APP_BUILD)},
    };
}

} // namespace brisolde::BuildSettings
