#pragma once

#include <QDateTime>
#include <QLocale>
#include <QPointer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;

namespace brisolde {

class UpdateChecker;

// The "Updates" section of the settings: the switch of the launch-time check, the date of the
// last successful check, the result of the last check with "Check Now", and a footer naming the
// server that is asked.
class UpdateSettingsSection : public QWidget {
    Q_OBJECT

public:
    // A null checker stands for UpdateChecker::shared().
    explicit UpdateSettingsSection(UpdateChecker* checker = nullptr, QWidget* parent = nullptr);

    // A date as the section shows it: "Today at 9:41 AM", "Yesterday at …", else the medium
    // date and the short time of `locale`, in local time.
    static QString relativeDateText(const QDateTime& date, const QDateTime& now,
                                    const QLocale& locale = QLocale());

    // The configured feed's host as its URL writes it, or "—".
    static QString feedHostLabel(const UpdateChecker& checker);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* checkRow();
    void refreshSwitch();
    void refreshLastCheck();
    void refreshCheckNow();
    void refreshFooter();

    QPointer<UpdateChecker> checker_;
    QCheckBox* automaticSwitch_;
    QLabel* lastCheck_;
    QPushButton* checkNow_ = nullptr;
    QLabel* footer_;
};

} // namespace brisolde
