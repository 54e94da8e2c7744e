#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QLabel;
class QPushButton;

namespace kestrana {

class DecorativeSymbol;

// What an area shows when it has nothing to show: a large symbol, a title, a description and
// at most one action, centred.
class PlaceholderView final : public QWidget {
    Q_OBJECT

public:
    PlaceholderView(const QString& symbol, const QString& title, QWidget* parent = nullptr);
    ~PlaceholderView() override;

    QString title() const;
    QString description() const;
    void setDescription(const QString& description);

    // The action button, which Return also presses while the placeholder is visible.
    QPushButton* setDefaultAction(const QString& text);
    QPushButton* actionButton() const { return button_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* column_;
    QLabel* title_;
    QLabel* description_;
    QPushButton* button_ = nullptr;
    std::unique_ptr<DecorativeSymbol> symbol_;
};

} // namespace kestrana
