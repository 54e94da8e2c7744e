#include "RecentDocuments.h"

#include "document/NativePath.h"
#include "model/SettingsStore.h"

#include <filesystem>

namespace kestrana::RecentDocuments {

namespace {

const QString key = QLatin1StringView(settingsKey);

// The settings file gives a list back as text items when every item is text, and one item of
// text (as earlier versions kept them) as that text.
QStringList stored() {
    const QVariant value = SettingsStore::shared().value(key);
    if (value.typeId() != QMetaType::QVariantList) {
        return value.toStringList();
    }
    QStringList paths;
    for (const QVariant& path : value.toList()) {
        paths << pathFromStored(path);
    }
    return paths;
}

} // namespace

QStringList paths() {
    QStringList existing = stored();
    existing.removeIf([](const QString& path) {
        std::error_code error;
        return !std::filesystem::exists(nativePath(path), error);
    });
    return existing;
}

void add(const QString& path) {
    QStringList list = stored();
    list.removeAll(path);
    list.prepend(path);
    QVariantList values;
    for (const QString& kept : list.mid(0, maximumCount)) {
        values << storedPath(kept);
    }
    SettingsStore::shared().setValue(key, values);
}

void clear() {
    SettingsStore::shared().remove(key);
}

} // namespace kestrana::RecentDocuments
