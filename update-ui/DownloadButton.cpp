#include "DownloadButton.h"

#include "LinkRule.h"
#include "UpdateChecker.h"

#include <QDesktopServices>

namespace brisolde {

DownloadButton::DownloadButton(Release release, UpdateChecker* checker, QWidget* parent)
    : QPushButton(tr("Download…"), parent), release_(std::move(release)), checker_(checker) {
    connect(this, &QPushButton::clicked, this, &DownloadButton::open);
    connect(checker, &UpdateChecker::configurationChanged, this, &DownloadButton::refresh);
    refresh();
}

bool DownloadButton::allowed() const {
    return checker_ && offersLink(*checker_, release_.url);
}

void DownloadButton::refresh() {
    const bool isAllowed = allowed();
    setEnabled(isAllowed);
    setToolTip(isAllowed ? QString() : tr("The download address is not on the update server."));
}

void DownloadButton::open() {
    // A disabled button sends no click; asking again keeps a stray call from opening anything.
    if (allowed()) {
        QDesktopServices::openUrl(release_.url);
    }
}

} // namespace brisolde
