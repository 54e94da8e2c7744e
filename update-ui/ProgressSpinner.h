#pragma once

#include <QTimer>
#include <QWidget>

namespace brisolde {

// A small circular indicator of work in progress; it turns only while shown.
class ProgressSpinner : public QWidget {
    Q_OBJECT

public:
    explicit ProgressSpinner(QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int spokes = 8;

    QTimer timer_;
    int step_ = 0;
};

} // namespace brisolde
