#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kestrana {

// The icon drawn for this project that stands for a system symbol name, e.g.
// "arrow.clockwise": resources/icons/<name>.svg, drawn in the text colour of the application's
// palette, or its disabled text colour where it is disabled. An unknown name gives a null icon.
QIcon symbolIcon(const QString& name);
// The same, drawn in `selected` where its row is selected.
QIcon symbolIcon(const QString& name, const QColor& selected);

} // namespace kestrana
