#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

class QPainter;

namespace brisolde {

// A symbol of this library ("arrow.down.circle", "exclamationmark.triangle") drawn in one
// colour of the widget's palette, so that it follows light and dark appearances.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& name, QPalette::ColorRole role, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    QSize sizeHint() const override;

    // The symbol named `name`, and the side it takes beside text of these metrics.
    static QIcon symbol(const QString& name);
    static int side(const QFontMetrics& metrics);
    // Draws a symbol centred in `area`, in `colour`.
    static void draw(QPainter& painter, const QIcon& symbol, const QRect& area,
                     const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QIcon icon_;
    QPalette::ColorRole role_;
};

} // namespace brisolde
