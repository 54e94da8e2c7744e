#pragma once

#include "StoredChoice.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

namespace kestrana {

// The application's settings (organisation "zelmor", application "Kestrana"). Everything that
// changes a setting goes through here, so open windows hear of it and redraw at once; readers
// may also use QSettings directly, which shares the same data within the process.
class SettingsStore final : public QObject {
    Q_OBJECT

public:
    static SettingsStore& shared();

    QVariant value(const QString& key, const QVariant& fallback = {}) const;
    bool boolValue(const QString& key, bool fallback) const;
    // Writes, and signals only when the stored value differs.
    void setValue(const QString& key, const QVariant& value);

    template <typename Choice> Choice choice() const {
        const QSettings settings;
        return readChoice<Choice>(settings);
    }
    template <typename Choice> void setChoice(Choice choice) {
        setValue(QString::fromLatin1(StoredChoice<Choice>::key), storedText(choice));
    }

signals:
    void changed(const QString& key);

private:
    SettingsStore() = default;
};

} // namespace kestrana
