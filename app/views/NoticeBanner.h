#pragma once

#include <QString>
#include <QWidget>
#include <optional>

class QLabel;

namespace kestrana {

// A warning across the top of the detail column, with a divider under it; hidden while there is
// no notice.
class NoticeBanner final : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBanner(QWidget* parent = nullptr);

    void setNotice(const std::optional<QString>& notice);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
};

} // namespace kestrana
