#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>
#include <optional>

namespace brisolde {

// Where the update checker keeps what it remembers. An application that holds its settings
// itself (writing them off the main thread, say) hands the checker its own.
class SettingsAccess {
public:
    virtual ~SettingsAccess() = default;
    virtual QVariant value(const QString& key) const = 0;
    virtual void setValue(const QString& key, const QVariant& value) = 0;
    virtual void remove(const QString& key) = 0;
};

// Settings kept by QSettings: the application's settings, or the given ones.
class QSettingsAccess final : public SettingsAccess {
public:
    QSettingsAccess() : settings_(owned_.emplace()) {}
    explicit QSettingsAccess(QSettings& settings) : settings_(settings) {}

    QVariant value(const QString& key) const override { return settings_.value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        settings_.setValue(key, value);
    }
    void remove(const QString& key) override { settings_.remove(key); }

private:
    std::optional<QSettings> owned_;
    QSettings& settings_;
};

} // namespace brisolde
