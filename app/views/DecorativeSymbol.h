#pragma once

#include <QIcon>
#include <QString>

class QPainter;
class QPoint;
class QSpacerItem;

namespace kestrana {

// A symbol that only decorates. It is no widget of its own, so assistive technology meets no
// nameless image: the widget it sits in keeps room for it in a layout and draws it there, each
// time in the colours of the appearance in force.
class DecorativeSymbol final {
public:
    DecorativeSymbol(const QString& name, int side);

    // The room to add to a layout, which then owns it.
    QSpacerItem* room() const { return room_; }
    // Draws the symbol at the top of its room, centred across it, on a painter of a widget in
    // which the widget of the room's layout lies at `offset`.
    void paint(QPainter& painter, QPoint offset) const;

private:
    QIcon icon_;
    int side_;
    QSpacerItem* room_;
};

} // namespace kestrana
