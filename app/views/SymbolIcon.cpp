#include "SymbolIcon.h"

#include <QFile>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace kestrana {

namespace {

// The colour every icon of the project is drawn in.
constexpr QLatin1StringView iconGrey("#7a7a7f");

QString pathOf(const QString& name) {
    return QStringLiteral(":/icons/%1.svg").arg(name);
}

} // namespace

QIcon symbolIcon(const QString& name) {
    const QString path = pathOf(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon symbolIcon(const QString& name, const QColor& selected) {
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

} // namespace kestrana
