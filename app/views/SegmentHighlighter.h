#pragma once

#include <QObject>

class QButtonGroup;
class QWidget;

namespace kestrana {

// Gives the checked button of a segmented control the highlight colour, shaded until it stands
// apart from the other buttons and the window, now and whenever the check or the palette of
// `container` changes. Fusion draws a checked button barely darker than the others, which is
// lost in the dark palette and faint in the light one.
class SegmentHighlighter final : public QObject {
    Q_OBJECT

public:
    SegmentHighlighter(QButtonGroup* segments, QWidget* container);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();

    QButtonGroup* segments_;
};

} // namespace kestrana
