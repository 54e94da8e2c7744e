#pragma once

#include <QIcon>
#include <QString>

namespace kestrana {

// The icon drawn for this project that stands for a system symbol name, e.g.
// "arrow.clockwise": resources/icons/<name>.svg. An unknown name gives a null icon.
QIcon symbolIcon(const QString& name);

} // namespace kestrana
