#pragma once

#include <QProxyStyle>

namespace kestrana {

// Fusion, with the frames of check boxes and radio buttons drawn in a colour that stands out
// from the window in the dark appearance too, where Fusion's own (the window's colour, darker)
// all but disappears, and a focus ring that shows on any ground: Fusion's is a faint line in the
// highlight colour, lost on a chosen segment, a default button or a selected row.
class AppStyle final : public QProxyStyle {
public:
    AppStyle();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

} // namespace kestrana
