#pragma once

#include "SettingsAccess.h"
#include "model/SettingsStore.h"

namespace kestrana {

// The update checker's settings, kept with the application's own, so that what a check or the
// automatic-check switch stores is written off the window's thread too.
class UpdateSettings final : public brisolde::SettingsAccess {
public:
    QVariant value(const QString& key) const override { return SettingsStore::shared().value(key); }
    void setValue(const QString& key, const QVariant& value) override {
        SettingsStore::shared().setValue(key, value);
    }
    void remove(const QString& key) override { SettingsStore::shared().remove(key); }
};

} // namespace kestrana
