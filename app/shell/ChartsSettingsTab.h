#pragma once

#include <QWidget>

class QButtonGroup;

namespace kestrana {

// The Charts tab: the style of the families chart.
class ChartsSettingsTab final : public QWidget {
    Q_OBJECT

public:
    explicit ChartsSettingsTab(QWidget* parent = nullptr);

    QButtonGroup* chartStyle() const { return chartStyle_; }

private:
    QButtonGroup* chartStyle_;
};

} // namespace kestrana
