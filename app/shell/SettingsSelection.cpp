#include "SettingsSelection.h"

#include "ObservedValue.h"

#include <QCoreApplication>

namespace kestrana {

QString identifier(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QStringLiteral("general");
    case SettingsTab::charts:
        return QStringLiteral("charts");
    }
    return {};
}

std::optional<SettingsTab> settingsTab(const QString& identifier) {
    for (const SettingsTab tab : allSettingsTabs) {
        if (kestrana::identifier(tab) == identifier) {
            return tab;
        }
    }
    return std::nullopt;
}

QString title(SettingsTab tab) {
    switch (tab) {
    case SettingsTab::general:
        return QCoreApplication::translate("SettingsTab", "General", "Settings tab");
    case SettingsTab::charts:
        return QCoreApplication::translate("SettingsTab", "Charts", "Settings tab");
    }
    return {};
}

void SettingsSelection::setTab(SettingsTab tab) {
    assignAndNotify(this, tab_, tab, &SettingsSelection::tabChanged);
}

} // namespace kestrana
