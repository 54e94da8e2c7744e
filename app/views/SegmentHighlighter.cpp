#include "SegmentHighlighter.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QWidget>

namespace kestrana {

SegmentHighlighter::SegmentHighlighter(QButtonGroup* segments, QWidget* container)
    : QObject(segments), segments_(segments) {
    container->installEventFilter(this);
    connect(segments, &QButtonGroup::idToggled, this, &SegmentHighlighter::refresh);
    refresh();
}

bool SegmentHighlighter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        refresh();
    }
    return QObject::eventFilter(watched, event);
}

void SegmentHighlighter::refresh() {
    for (QAbstractButton* segment : segments_->buttons()) {
        QPalette palette; // empty: inherits everything from the container
        if (segment->isChecked()) {
            const QPalette inherited = segment->parentWidget()->palette();
            palette.setBrush(QPalette::Button, inherited.brush(QPalette::Highlight));
            palette.setBrush(QPalette::ButtonText, inherited.brush(QPalette::HighlightedText));
        }
        segment->setPalette(palette);
    }
}

} // namespace kestrana
