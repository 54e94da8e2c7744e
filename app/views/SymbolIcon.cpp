#include "SymbolIcon.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSvgRenderer>
#include <functional>
#include <optional>

namespace kestrana {

namespace {

// The colour the icons' SVG files are drawn in, replaced by the colour each is shown in.
constexpr QLatin1StringView iconGrey("#7a7a7f");

// Draws a symbol in the application palette's colours of the moment, so it follows the light
// and dark appearances: the text colour, the disabled text colour where it is disabled (or a
// disabled button would look like an enabled one), and the selection's text colour, or the one
// given, where it is selected.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString svg, std::optional<QColor> selected)
        : svg_(std::move(svg)), selected_(selected) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device()->devicePixelRatioF();
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        drawn.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect.topLeft(), drawn);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
        const QColor colour = colourOf(mode);
        const QString key = QStringLiteral("%1x%2 %3")
                                .arg(size.width())
                                .arg(size.height())
                                .arg(colour.name(QColor::HexArgb));
        const auto found = drawn_.constFind(key);
        if (found != drawn_.cend()) {
            return *found;
        }
        QSvgRenderer renderer(QString(svg_).replace(iconGrey, colour.name()).toUtf8());
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        return *drawn_.insert(key, pixmap);
    }

    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

private:
    QColor colourOf(QIcon::Mode mode) const {
        const QPalette palette = QGuiApplication::palette();
        switch (mode) {
        case QIcon::Disabled:
            return palette.color(QPalette::Disabled, QPalette::Text);
        case QIcon::Selected:
            return selected_.value_or(palette.color(QPalette::HighlightedText));
        default:
            return palette.color(QPalette::Normal, QPalette::Text);
        }
    }

    QString svg_;
    std::optional<QColor> selected_;
    // A few sizes in a few colours: the drawings of the appearances met in a run.
    QHash<QString, QPixmap> drawn_;
};

// Drawing an icon from its SVG holds up a window being built, and every window shows the same
// few: each is made once in a run and then shared. Never freed, so that no pixmap outlives the
// application; main thread only, as widgets are.
QIcon cached(const QString& key, const std::function<QIcon()>& make) {
    static auto* made = new QHash<QString, QIcon>;
    const auto found = made->constFind(key);
    return found != made->cend() ? *found : *made->insert(key, make());
}

QIcon make(const QString& name, std::optional<QColor> selected) {
    QFile file(QStringLiteral(":/icons/%1.svg").arg(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QIcon(new SymbolIconEngine(QString::fromUtf8(file.readAll()), selected));
}

} // namespace

QIcon symbolIcon(const QString& name) {
    return cached(name, [&] { return make(name, std::nullopt); });
}

QIcon symbolIcon(const QString& name, const QColor& selected) {
    return cached(name + QLatin1Char(' ') + selected.name(QColor::HexArgb),
                  [&] { return make(name, selected); });
}

} // namespace kestrana
