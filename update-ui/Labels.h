#pragma once

#include <QFont>
#include <QString>

class QLabel;
class QWidget;

namespace brisolde {

// A label that shows `text` as it is, never as markup: texts of the feed reach these labels.
QLabel* plainLabel(const QString& text, QWidget* parent = nullptr);

// Draws the widget's text in the palette's secondary text colour, in light and dark alike.
void setSecondary(QWidget* widget);

// `font` at the size of small controls (11 points where the regular size is 13).
QFont smallFont(QFont font);

} // namespace brisolde
