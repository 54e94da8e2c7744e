#include "SymbolIcon.h"

#include <QFile>

namespace kestrana {

QIcon symbolIcon(const QString& name) {
    const QString path = QStringLiteral(":/icons/%1.svg").arg(name);
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

} // namespace kestrana
