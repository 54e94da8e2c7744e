#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <optional>

namespace kestrana {

// The tabs of the settings window; their texts are also the toolbar items' identifiers.
enum class SettingsTab { general, charts };

constexpr std::array<SettingsTab, 2> allSettingsTabs{SettingsTab::general, SettingsTab::charts};

QString identifier(SettingsTab tab);
std::optional<SettingsTab> settingsTab(const QString& identifier);
QString title(SettingsTab tab);

// Which tab the settings window shows.
class SettingsSelection final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    SettingsTab tab() const { return tab_; }
    // Notifies only when the tab really changes.
    void setTab(SettingsTab tab);

signals:
    void tabChanged();

private:
    SettingsTab tab_ = SettingsTab::general;
};

} // namespace kestrana
