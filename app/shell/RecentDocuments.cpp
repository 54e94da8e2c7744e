#include "RecentDocuments.h"

#include <QFileInfo>
#include <QSettings>

namespace kestrana::RecentDocuments {

namespace {

const QString key = QStringLiteral("recentDocuments");

} // namespace

QStringList paths() {
    QStringList existing = QSettings().value(key).toStringList();
    existing.removeIf([](const QString& path) { return !QFileInfo::exists(path); });
    return existing;
}

void add(const QString& path) {
    QSettings settings;
    QStringList list = settings.value(key).toStringList();
    list.removeAll(path);
    list.prepend(path);
    settings.setValue(key, list.mid(0, maximumCount));
}

void clear() {
    QSettings().remove(key);
}

} // namespace kestrana::RecentDocuments
