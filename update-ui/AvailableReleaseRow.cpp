#include "AvailableReleaseRow.h"

#include "DownloadButton.h"
#include "Labels.h"
#include "LinkRule.h"
#include "UpdateChecker.h"
#include "WrappingText.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace brisolde {

AvailableReleaseRow::AvailableReleaseRow(const Release& release, UpdateChecker* checker,
                                         QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);

    // The text above its button and link, not beside them: the settings window, of a fixed
    // width, has no room for all three and "Check Now" in one line in every language.
    QLabel* text = plainLabel(availableText(release));
    text->setWordWrap(true);
    column->addWidget(text);
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    row->addWidget(new DownloadButton(release, checker));
    if (release.notes && offersLink(*checker, *release.notes)) {
        row->addWidget(releaseNotesLink(*release.notes));
    }
    row->addStretch();
    column->addLayout(row);

    if (release.sha256) {
        column->addWidget(checksumLine(*release.sha256));
    }
}

QString AvailableReleaseRow::availableText(const Release& release) {
    return tr("Version %1 is available.").arg(release.version);
}

QWidget* AvailableReleaseRow::releaseNotesLink(const QUrl& notes) {
    auto* link = new QLabel(
        QStringLiteral("<a href=\"notes\">%1</a>").arg(tr("Release Notes").toHtmlEscaped()));
    link->setTextFormat(Qt::RichText);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The address opened is the release's own, never text taken back from the label.
    connect(link, &QLabel::linkActivated, this, [notes] { QDesktopServices::openUrl(notes); });
    return link;
}

QWidget* AvailableReleaseRow::checksumLine(const QString& sha256) {
    auto* line = new WrappingText(tr("SHA-256: %1").arg(sha256));
    line->setFont(smallFont(QFontDatabase::systemFont(QFontDatabase::FixedFont)));
    return line;
}

} // namespace brisolde
