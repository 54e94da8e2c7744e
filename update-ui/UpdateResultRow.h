#pragma once

#include "UpdateChecker.h"

#include <QPointer>
#include <QWidget>

namespace brisolde {

// The result of the last check as the settings show it: nothing before the first check, a
// spinner while checking, the failure, the release found, or the up-to-date message.
class UpdateResultRow : public QWidget {
    Q_OBJECT

public:
    explicit UpdateResultRow(UpdateChecker* checker, QWidget* parent = nullptr);

private:
    void refresh();
    QWidget* content() const;
    QWidget* checkingRow() const;
    QWidget* failureRow(const QString& message) const;
    QWidget* outcomeRow(const UpdateOutcome& outcome) const;
    QWidget* unsupportedText(const Release& release) const;
    QWidget* upToDateText() const;

    QPointer<UpdateChecker> checker_;
    QWidget* shown_ = nullptr;
};

} // namespace brisolde
