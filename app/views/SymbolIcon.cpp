#include "SymbolIcon.h"

#include <QFile>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <functional>

namespace kestrana {

namespace {

// The colour every icon of the project is drawn in.
constexpr QLatin1StringView iconGrey("#7a7a7f");

QString pathOf(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

// Drawing an icon from its SVG holds up a window being built, and every window shows the same
// few: each is drawn once in a run and then shared. Never freed, so that no pixmap outlives the
// application; main thread only, as widgets are.
QIcon cached(const QString& key, const std::function<QIcon()>& draw) {
    static auto* drawn = new QHash<QString, QIcon>;
    const auto found = drawn->constFind(key);
    return found != drawn->cend() ? *found : *drawn->insert(key, draw());
}

QIcon draw(const QString& name) {
    const QString path = pathOf(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon draw(const QString& name, const QColor& selected) {
    QFile file(pathOf(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString svg = QString::fromUtf8(file.readAll());
    QIcon icon;
    for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Selected}) {
        QSvgRenderer renderer(mode == QIcon::Normal
                                  ? svg.toUtf8()
                                  : QString(svg).replace(iconGrey, selected.name()).toUtf8());
        for (const int size : {16, 24, 32, 48}) {
            QPixmap pixmap(size, size);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            renderer.render(&painter);
            painter.end();
            icon.addPixmap(pixmap, mode);
        }
    }
    return icon;
}

} // namespace

QIcon symbolIcon(const QString& name) {
    return cached(name, [&] { return draw(name); });
}

QIcon symbolIcon(const QString& name, const QColor& selected) {
    return cached(name + QLatin1Char(' ') + selected.name(QColor::HexArgb),
                  [&] { return draw(name, selected); });
}

} // namespace kestrana
