#include "DecorativeSymbol.h"

#include "SymbolIcon.h"

#include <QPainter>
#include <QSpacerItem>

namespace kestrana {

DecorativeSymbol::DecorativeSymbol(const QString& name, int side)
    : icon_(symbolIcon(name)), side_(side),
      room_(new QSpacerItem(side, side, QSizePolicy::Fixed, QSizePolicy::Fixed)) {}

void DecorativeSymbol::paint(QPainter& painter, QPoint offset) const {
    const QRect room = room_->geometry();
    const QRect area(room.center().x() - side_ / 2, room.top(), side_, side_);
    icon_.paint(&painter, area.translated(offset));
}

} // namespace kestrana
