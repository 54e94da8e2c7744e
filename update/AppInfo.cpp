#include "AppInfo.h"

#include "BuildSettings.h"
#include "DecimalText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace brisolde {
namespace {

// Only text counts: a number stored under a key is as good as no value.
std::optional<QString> textValue(const QVariantMap& info, const QString& key) {
    const auto it = info.constFind(key);
    if (it == info.constEnd() || it->typeId() != QMetaType::QString) {
        return std::nullopt;
    }
    return it->toString();
}

} // namespace

AppInfo AppInfo::fromInfoDictionary(const QVariantMap& info, const QString& bundlePath) {
    AppInfo app;
    app.name =
        textValue(info, QStringLiteral("CFBundleDisplayName"))
            .value_or(textValue(info, QStringLiteral("CFBundleName"))
                          .value_or(QFileInfo(QDir::cleanPath(bundlePath)).completeBaseName()));
    app.version =
        textValue(info, QStringLiteral("CFBundleShortVersionString")).value_or(QStringLiteral("0"));
    const auto build = textValue(info, QStringLiteral("CFBundleVersion"));
    app.build = build ? decimalInteger(*build).value_or(0) : 0;
    return app;
}

AppInfo AppInfo::current() {
    return fromInfoDictionary(BuildSettings::infoDictionary(),
                              QCoreApplication::applicationFilePath());
}

QString AppInfo::versionLabel() const {
    // One arg() call: a version text holding "%2" must not take the build's place.
    return QStringLiteral("%1 (%2)").arg(version, QString::number(build));
}

} // namespace brisolde
