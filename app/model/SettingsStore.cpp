#include "SettingsStore.h"

namespace kestrana {

SettingsStore& SettingsStore::shared() {
    static SettingsStore* store = new SettingsStore; // lives for the whole run
    return *store;
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const {
    return QSettings().value(key, fallback);
}

bool SettingsStore::boolValue(const QString& key, bool fallback) const {
    return QSettings().value(key, fallback).toBool();
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    QSettings settings;
    if (settings.contains(key) && settings.value(key) == value) {
        return;
    }
    settings.setValue(key, value);
    emit changed(key);
}

} // namespace kestrana
