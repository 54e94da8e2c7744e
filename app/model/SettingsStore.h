#pragma once

#include "StoredChoice.h"

#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QVariant>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

namespace kestrana {

// The application's settings (organisation "zelmor", application "Kestrana"). Everything that
// changes a setting goes through here, so open windows hear of it and redraw at once. The
// values are held in memory and written to the settings file on a thread of their own: a
// write syncs the file to disk, which on a busy disk takes longer than the window may wait.
// Read settings here too, not through QSettings, which sees a change only once it is written.
// Values may be read from any thread; changes are made on the main thread.
class SettingsStore final : public QObject {
    Q_OBJECT

public:
    static SettingsStore& shared();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool boolValue(const QString& key, bool fallback) const;
    // Signals only when the stored value differs.
    void setValue(const QString& key, const QVariant& value);
    // Removes the key and every key under it.
    void remove(const QString& key);
    void clear() { remove({}); }
    // Every value under `group`, keyed by the rest of its key.
    QVariantMap group(const QString& group) const;
    // Returns once every change made so far is in the settings file, or when `timeoutMs` has
    // passed (the file may stay locked by another program); false then.
    bool flush(int timeoutMs = -1);

    template <typename Choice> Choice choice() const { return readChoice<Choice>(*this); }
    template <typename Choice> void setChoice(Choice choice) {
        setValue(QString::fromLatin1(StoredChoice<Choice>::key), storedText(choice));
    }

signals:
    void changed(const QString& key);

private:
    // A key's new value, or none where the key and those under it are removed.
    using Change = std::pair<QString, std::optional<QVariant>>;

    SettingsStore();
    void record(Change change);
    void writePending();

    mutable QMutex mutex_;
    QVariantMap values_;
    std::vector<Change> pending_;
    QThreadPool writer_;
};

} // namespace kestrana
