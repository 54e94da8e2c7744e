#include "SettingsStore.h"

#include <QMutexLocker>
#include <QSettings>

namespace kestrana {

namespace {

bool isUnder(const QString& key, const QString& group) {
    return group.isEmpty() || key == group ||
           (key.startsWith(group) && key.at(group.size()) == QLatin1Char('/'));
}

} // namespace

SettingsStore& SettingsStore::shared() {
    static SettingsStore* store = new SettingsStore; // lives for the whole run
    return *store;
}

SettingsStore::SettingsStore() {
    // One thread, so changes reach the file in the order they were made.
    writer_.setMaxThreadCount(1);
    const QSettings settings;
    for (const QString& key : settings.allKeys()) {
        values_.insert(key, settings.value(key));
    }
}

QVariant SettingsStore::value(const QString& key, const QVariant& fallback) const {
    const QMutexLocker lock(&mutex_);
    return values_.value(key, fallback);
}

bool SettingsStore::boolValue(const QString& key, bool fallback) const {
    return value(key, fallback).toBool();
}

void SettingsStore::setValue(const QString& key, const QVariant& value) {
    {
        const QMutexLocker lock(&mutex_);
        const auto found = values_.constFind(key);
        if (found != values_.cend() && *found == value) {
            return;
        }
        values_.insert(key, value);
    }
    record({key, value});
    emit changed(key);
}

void SettingsStore::remove(const QString& key) {
    {
        const QMutexLocker lock(&mutex_);
        values_.removeIf([&key](QVariantMap::iterator entry) { return isUnder(entry.key(), key); });
    }
    record({key, std::nullopt});
}

QVariantMap SettingsStore::group(const QString& group) const {
    const QMutexLocker lock(&mutex_);
    QVariantMap values;
    for (auto entry = values_.lowerBound(group + QLatin1Char('/'));
         entry != values_.cend() && isUnder(entry.key(), group); ++entry) {
        values.insert(entry.key().sliced(group.size() + 1), entry.value());
    }
    return values;
}

bool SettingsStore::flush(int timeoutMs) {
    return writer_.waitForDone(timeoutMs);
}

void SettingsStore::record(Change change) {
    const QMutexLocker lock(&mutex_);
    pending_.push_back(std::move(change));
    if (pending_.size() == 1) {
        writer_.start([this] { writePending(); });
    }
}

// Changes made while one write runs wait for the next, which takes them all at once.
void SettingsStore::writePending() {
    std::vector<Change> changes;
    {
        const QMutexLocker lock(&mutex_);
        changes.swap(pending_);
    }
    QSettings settings;
    for (const auto& [key, value] : changes) {
        if (value) {
            settings.setValue(key, *value);
        } else {
            settings.remove(key);
        }
    }
    settings.sync();
}

} // namespace kestrana
