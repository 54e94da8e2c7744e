#include "SegmentHighlighter.h"

#include "ColorContrast.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QWidget>

namespace kestrana {

namespace {

// A state shown by colour alone stands 3:1 apart from what is beside it. The style lightens and
// shades a button's face as it draws it, by up to a third, so the chosen colour aims at 4.5:1
// from the lightest face a button may have; its text reads at 4.5:1 too.
constexpr double chosenContrast = 4.5;
constexpr double textContrast = 4.5;

} // namespace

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
            const QColor chosen = ColorContrast::shadeApart(inherited.color(QPalette::Highlight),
                                                            {inherited.color(QPalette::Button),
                                                             inherited.color(QPalette::Window),
                                                             inherited.color(QPalette::Light)},
                                                            chosenContrast);
            palette.setColor(QPalette::Button, chosen);
            palette.setColor(QPalette::ButtonText,
                             ColorContrast::textOn(
                                 chosen, inherited.color(QPalette::HighlightedText), textContrast));
        }
        segment->setPalette(palette);
    }
}

} // namespace kestrana
