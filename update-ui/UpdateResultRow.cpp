#include "UpdateResultRow.h"

#include "AvailableReleaseRow.h"
#include "Labels.h"
#include "ProgressSpinner.h"
#include "SymbolView.h"

#include <QHBoxLayout>
#include <QLabel>

namespace brisolde {

namespace {

QWidget* rowOf(std::initializer_list<QWidget*> items, int spacing) {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* item : items) {
        layout->addWidget(item);
    }
    // The text takes the rest of the width, so that it wraps only where the row ends.
    layout->setStretch(layout->count() - 1, 1);
    return row;
}

QWidget* secondaryText(const QString& text) {
    QLabel* label = plainLabel(text);
    label->setWordWrap(true);
    setSecondary(label);
    return label;
}

} // namespace

UpdateResultRow::UpdateResultRow(UpdateChecker* checker, QWidget* parent)
    : QWidget(parent), checker_(checker) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(checker, &UpdateChecker::stateChanged, this, &UpdateResultRow::refresh);
    // The up-to-date text and the allowed links depend on the configuration.
    connect(checker, &UpdateChecker::configurationChanged, this, &UpdateResultRow::refresh);
    refresh();
}

void UpdateResultRow::refresh() {
    if (shown_) {
        // Later, not now: this may run inside a signal of one of its own widgets.
        shown_->hide();
        shown_->deleteLater();
    }
    shown_ = checker_ ? content() : nullptr;
    if (shown_) {
        layout()->addWidget(shown_);
    }
}

QWidget* UpdateResultRow::content() const {
    const UpdateChecker::State& state = checker_->state();
    switch (state.kind) {
    case UpdateChecker::State::Kind::idle:
        return nullptr;
    case UpdateChecker::State::Kind::checking:
        return checkingRow();
    case UpdateChecker::State::Kind::failed:
        return failureRow(state.message);
    case UpdateChecker::State::Kind::result:
        return outcomeRow(*state.outcome);
    }
    return nullptr;
}

QWidget* UpdateResultRow::checkingRow() const {
    return rowOf({new ProgressSpinner, secondaryText(tr("Checking…"))}, 6);
}

QWidget* UpdateResultRow::failureRow(const QString& message) const {
    return rowOf(
        {new SymbolView(QStringLiteral("exclamationmark.triangle"), QPalette::PlaceholderText),
         secondaryText(message)},
        6);
}

QWidget* UpdateResultRow::outcomeRow(const UpdateOutcome& outcome) const {
    switch (outcome.kind) {
    case UpdateOutcome::Kind::available:
    case UpdateOutcome::Kind::skipped:
        // A skipped release is still offered here, though the banner leaves it out.
        return new AvailableReleaseRow(*outcome.release, checker_);
    case UpdateOutcome::Kind::availableButUnsupported:
        return unsupportedText(*outcome.release);
    case UpdateOutcome::Kind::upToDate:
        return upToDateText();
    }
    return nullptr;
}

QWidget* UpdateResultRow::unsupportedText(const Release& release) const {
    const auto minimum = release.minimumSystem();
    return secondaryText(tr("Version %1 needs system version %2. This computer runs version %3.")
                             .arg(release.version,
                                  minimum ? minimum->description() : release.minimumSystemVersion,
                                  SystemVersion::current().description()));
}

QWidget* UpdateResultRow::upToDateText() const {
    const auto& configuration = checker_->configuration();
    QLabel* label =
        plainLabel(tr("%1 is the latest version.")
                       .arg(configuration ? configuration->app.versionLabel() : QString()));
    label->setWordWrap(true);
    return label;
}

} // namespace brisolde
