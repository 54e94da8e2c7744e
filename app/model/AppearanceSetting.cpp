#include "AppearanceSetting.h"

#include "ColorContrast.h"

#include <QCoreApplication>
#include <QEvent>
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
    p.setColor(QPalette::Link, QColor(0x3987E5));
    p.setColor(QPalette::Highlight, QColor(0x3A4F6A));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Disabled, QPalette::Text, QColor(0x7F7F7F));
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x7F7F7F));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(0x7F7F7F));
    return p;
}

constexpr double readableText = 4.5;
// Secondary text is the text colour this far toward the window, where that still reads.
constexpr float secondaryOpacity = 0.5f;
// How much of the text colour the tints drawn under secondary text hold (a count's capsule).
constexpr float tintOpacity = 0.12f;

QColor withOpacity(QColor colour, float opacity) {
    colour.setAlphaF(opacity);
    return colour;
}

QColor secondaryText(const QPalette& palette, QPalette::ColorGroup group) {
    using ColorContrast::over;
    const QColor text = palette.color(group, QPalette::WindowText);
    const QColor window = palette.color(group, QPalette::Window);
    const QColor base = palette.color(group, QPalette::Base);
    const QColor tint = withOpacity(text, tintOpacity);
    return ColorContrast::firstApart(over(withOpacity(text, secondaryOpacity), window), text,
                                     {window, base, palette.color(group, QPalette::AlternateBase),
                                      over(tint, window), over(tint, base)},
                                     readableText);
}

// Gives the application's palette, whoever set it (this program, the platform theme, a change of
// the desktop's colours), a secondary text colour of its own text and grounds: a platform
// theme seldom sets one, and the style's default is dark grey whatever the window's colour.
void keepSecondaryTextReadable() {
    QPalette palette = QGuiApplication::palette();
    bool changed = false;
    for (const QPalette::ColorGroup group :
         {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor readable = secondaryText(palette, group);
        if (palette.color(group, QPalette::PlaceholderText) != readable) {
            palette.setColor(group, QPalette::PlaceholderText, readable);
            changed = true;
        }
    }
    // Setting it sends one more palette change, which finds nothing left to do.
    if (changed) {
        QGuiApplication::setPalette(palette);
    }
}

class SecondaryTextKeeper final : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == QCoreApplication::instance() &&
            event->type() == QEvent::ApplicationPaletteChange) {
            keepSecondaryTextReadable();
        }
        return false;
    }
};

void watchPaletteChanges() {
    static const bool watching = [] {
        QCoreApplication* application = QCoreApplication::instance();
        application->installEventFilter(new SecondaryTextKeeper(application));
        return true;
    }();
    (void)watching;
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
    watchPaletteChanges();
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
    keepSecondaryTextReadable();
}

void applySavedAppearance(const QSettings& settings) {
    apply(readChoice<AppearanceSetting>(settings));
}

bool isDark(const QPalette& palette) {
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

} // namespace kestrana
