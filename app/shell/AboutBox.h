#pragma once

#include <QIcon>

class QWidget;

namespace kestrana {

// The application's icon, as the desktop entry installs it.
QIcon applicationIcon();

// Help > About Kestrana: the name, version and build of this copy, with the icon. One box at a
// time: asking again brings the open one forward.
QWidget* showAboutBox(QWidget* parent);

} // namespace kestrana
