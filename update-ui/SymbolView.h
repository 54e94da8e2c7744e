#pragma once

#include <QIcon>
#include <QPalette>
#include <QString>
#include <QWidget>

namespace brisolde {

// A symbol of this library ("arrow.down.circle", "exclamationmark.triangle") drawn in one
// colour of the widget's palette, so that it follows light and dark appearances.
class SymbolView : public QWidget {
    Q_OBJECT

public:
    SymbolView(const QString& name, QPalette::ColorRole role, QWidget* parent = nullptr);

    const QString& name() const { return name_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString name_;
    QIcon icon_;
    QPalette::ColorRole role_;
};

} // namespace brisolde
