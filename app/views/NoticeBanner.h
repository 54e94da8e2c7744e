#pragma once

#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;

namespace kestrana {

class DecorativeSymbol;

// A warning across the top of the detail column, with a divider under it; hidden while there is
// no notice.
class NoticeBanner final : public QWidget {
    Q_OBJECT

public:
    explicit NoticeBanner(QWidget* parent = nullptr);
    ~NoticeBanner() override;

    void setNotice(const std::optional<QString>& notice);
    QString text() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* text_;
    std::unique_ptr<DecorativeSymbol> symbol_;
};

} // namespace kestrana
