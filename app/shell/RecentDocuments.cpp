#include "RecentDocuments.h"

#include "model/SettingsStore.h"

#include <QFileInfo>

namespace kestrana::RecentDocuments {

namespace {

const QString key = QStringLiteral("recentDocuments");

} // namespace

QStringList paths() {
    QStringList existing = SettingsStore::shared().value(key).toStringList();
    existing.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
    return existing;
}

void add(const QString& path) {
    QStringList list = SettingsStore::shared().value(key).toStringList();
    list.removeAll(path);
    list.prepend(path);
    SettingsStore::shared().setValue(key, list.mid(0, maximumCount));
}

void clear() {
    SettingsStore::shared().remove(key);
}

} // namespace kestrana::RecentDocuments
