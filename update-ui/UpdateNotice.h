#pragma once

#include "Release.h"

#include <QIcon>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>
#include <optional>

class QGraphicsOpacityEffect;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QSpacerItem;

namespace brisolde {

class DownloadButton;
class UpdateChecker;

// The update banner of a document window, between its content and its status bar. It shows
// only while the checker's last result is a newer release this system runs and the user has not
// skipped, and takes no space otherwise.
class UpdateNotice : public QWidget {
    Q_OBJECT

public:
    // A null checker stands for UpdateChecker::shared().
    explicit UpdateNotice(UpdateChecker* checker = nullptr, QWidget* parent = nullptr);

    // The release on show; absent once the banner has nothing to show.
    const std::optional<Release>& release() const { return release_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void showRelease(const Release& release);
    void transition(bool shown);
    void setProgress(double progress);
    void placeBar();
    void followScreenOrder();

    QPointer<UpdateChecker> checker_;
    std::optional<Release> release_;
    QWidget* bar_;
    QHBoxLayout* row_;
    QLabel* text_;
    QPushButton* skip_;
    DownloadButton* download_ = nullptr;
    QGraphicsOpacityEffect* fade_;
    QIcon symbol_;
    QSpacerItem* symbolPlace_ = nullptr;
    QVariantAnimation transition_;
    double progress_ = 0; // 0 hidden, 1 fully shown
};

} // namespace brisolde
