#include "AppearanceSetting.h"

#include <QCoreApplication>
#include <QGuiApplication>

namespace kestrana {

namespace {

QPalette lightPalette() {
    QPalette p(QColor(0xEFEFEF));
    p.setColor(QPalette::Base, Qt::white);
    p.setColor(QPalette::AlternateBase, QColor(0xF5F5F5));
    p.setColor(QPalette::Text, Qt::black);
    p.setColor(QPalette::WindowText, Qt::black);
    p.setColor(QPalette::ButtonText, Qt::black);
    // Not the Ultra Wide blue, or that family's dot vanishes in a selected row.
    p.setColor(QPalette::Highlight, QColor(0xB3D7FF));
    p.setColor(QPalette::HighlightedText, Qt::black);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9A9A9A));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9A9A9A));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x9A9A9A));
    return p;
}

QPalette darkPalette() {
    QPalette p(QColor(0x353535), QColor(0x2B2B2B));
    p.setColor(QPalette::Base, QColor(0x1E1E1E));
    p.setColor(QPalette::AlternateBase, QColor(0x262626));
    p.setColor(QPalette::Text, QColor(0xEAEAEA));
    p.setColor(QPalette::WindowText, QColor(0xEAEAEA));
    p.setColor(QPalette::ButtonText, QColor(0xEAEAEA));
    p.setColor(QPalette::ToolTipBase, QColor(0x2B2B2B));
    p.setColor(QPalette::ToolTipText, QColor(0xEAEAEA));
    p.setColor(QPalette::PlaceholderText, QColor(0x8E8E93));
    p.setColor(QPalette::Link, QColor(0x3987E5));
    p.setColor(QPalette::Highlight, QColor(0x3A4F6A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7F7F7F));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7F7F7F));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7F7F7F));
    return p;
}

} // namespace

QString title(AppearanceSetting appearance) {
    switch (appearance) {
    case AppearanceSetting::system:
        return QCoreApplication::translate("AppearanceSetting", "System", "Appearance");
    case AppearanceSetting::light:
        return QCoreApplication::translate("AppearanceSetting", "Light", "Appearance");
    case AppearanceSetting::dark:
        return QCoreApplication::translate("AppearanceSetting", "Dark", "Appearance");
    }
    return {};
}

void apply(AppearanceSetting appearance) {
    switch (appearance) {
    case AppearanceSetting::light:
        QGuiApplication::setPalette(lightPalette());
        break;
    case AppearanceSetting::dark:
        QGuiApplication::setPalette(darkPalette());
        break;
    case AppearanceSetting::system:
        // A palette with no roles set resolves entirely against the platform theme.
        QGuiApplication::setPalette(QPalette());
        break;
    }
}

void applySavedAppearance(const QSettings& settings) {
    apply(readChoice<AppearanceSetting>(settings));
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace kestrana
