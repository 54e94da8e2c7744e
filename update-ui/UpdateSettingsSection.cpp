#include "UpdateSettingsSection.h"

#include "Labels.h"
#include "UpdateChecker.h"
#include "UpdateResultRow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace brisolde {

namespace {

// The medium date form ("Mar 14, 2025", "14 mars 2025"): the locale's long form without the
// weekday and with the month abbreviated.
QString mediumDateFormat(const QLocale& locale) {
    static const QRegularExpression weekday(QStringLiteral("d{4}[,.]?\\s*"));
    QString format = locale.dateFormat(QLocale::LongFormat);
    format.remove(weekday);
    format.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    return format.trimmed();
}

// The short time form without seconds, which some locales' short form carries.
QString shortTimeFormat(const QLocale& locale) {
    static const QRegularExpression seconds(QStringLiteral("[:.]ss"));
    return locale.timeFormat(QLocale::ShortFormat).remove(seconds);
}

} // namespace

UpdateSettingsSection::UpdateSettingsSection(UpdateChecker* checker, QWidget* parent)
    : QWidget(parent), checker_(checker ? checker : &UpdateChecker::shared()),
      automaticSwitch_(new QCheckBox(tr("Check for updates automatically"))),
      lastCheck_(new QLabel), footer_(plainLabel({})) {
    auto* section = new QGroupBox(tr("Updates"));
    auto* rows = new QFormLayout(section);
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    rows->addRow(automaticSwitch_);
    rows->addRow(tr("Last checked"), lastCheck_);
    rows->addRow(checkRow());

    footer_->setWordWrap(true);
    footer_->setFont(smallFont(footer_->font()));
    setSecondary(footer_);

    // Taller than its content only leaves a gap above the footer.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(section);
    layout->addWidget(footer_);

    connect(automaticSwitch_, &QCheckBox::toggled, checker_,
            &UpdateChecker::setAutomaticCheckEnabled);
    connect(checker_, &UpdateChecker::automaticCheckEnabledChanged, this,
            &UpdateSettingsSection::refreshSwitch);
    connect(checker_, &UpdateChecker::lastCheckChanged, this,
            &UpdateSettingsSection::refreshLastCheck);
    connect(checker_, &UpdateChecker::stateChanged, this, &UpdateSettingsSection::refreshCheckNow);
    connect(checker_, &UpdateChecker::configurationChanged, this,
            &UpdateSettingsSection::refreshFooter);
    refreshSwitch();
    refreshLastCheck();
    refreshCheckNow();
    refreshFooter();
}

QWidget* UpdateSettingsSection::checkRow() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new UpdateResultRow(checker_), 1, Qt::AlignTop);
    checkNow_ = new QPushButton(tr("Check Now"));
    connect(checkNow_, &QPushButton::clicked, this, [this] { checker_->checkNow(); });
    layout->addWidget(checkNow_, 0, Qt::AlignTop);
    return row;
}

void UpdateSettingsSection::showEvent(QShowEvent* event) {
    // "Today" becomes "Yesterday" while the settings stay open overnight.
    if (checker_) {
        refreshLastCheck();
    }
    QWidget::showEvent(event);
}

void UpdateSettingsSection::refreshSwitch() {
    const QSignalBlocker quiet(automaticSwitch_);
    automaticSwitch_->setChecked(checker_->isAutomaticCheckEnabled());
}

void UpdateSettingsSection::refreshLastCheck() {
    const auto& date = checker_->lastCheck();
    lastCheck_->setText(date ? relativeDateText(*date, QDateTime::currentDateTime()) : tr("Never"));
}

void UpdateSettingsSection::refreshCheckNow() {
    checkNow_->setEnabled(checker_->state().kind != UpdateChecker::State::Kind::checking);
}

void UpdateSettingsSection::refreshFooter() {
    footer_->setText(tr("When on, the app asks %1 once a day whether a newer version exists. The "
                        "request carries no identifier and nothing about you or your computer.")
                         .arg(feedHostLabel(*checker_)));
}

QString UpdateSettingsSection::relativeDateText(const QDateTime& date, const QDateTime& now,
                                                const QLocale& locale) {
    const QDateTime local = date.toLocalTime();
    const QString time = locale.toString(local.time(), shortTimeFormat(locale));
    switch (now.toLocalTime().date().daysTo(local.date())) {
    case 0:
        return tr("Today at %1").arg(time);
    case -1:
        return tr("Yesterday at %1").arg(time);
    case 1:
        return tr("Tomorrow at %1").arg(time);
    default:
        //: A date, then a time: "Mar 14, 2025 at 9:41 AM".
        return tr("%1 at %2").arg(locale.toString(local.date(), mediumDateFormat(locale)), time);
    }
}

QString UpdateSettingsSection::feedHostLabel(const UpdateChecker& checker) {
    const auto& configuration = checker.configuration();
    const QString host = configuration ? configuration->writtenFeedHost : QString();
    return host.isEmpty() ? QStringLiteral("—") : host;
}

} // namespace brisolde
