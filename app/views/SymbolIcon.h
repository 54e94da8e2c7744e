#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace kestrana {

// The icon drawn for this project that stands for a system symbol name, e.g.
// "arrow.clockwise": resources/icons/<name>.svg. An unknown name gives a null icon.
QIcon symbolIcon(const QString& name);
// The same, drawn in `selected` where its row is selected: the icons' grey is lost on a
// saturated selection colour.
QIcon symbolIcon(const QString& name, const QColor& selected);

} // namespace kestrana
