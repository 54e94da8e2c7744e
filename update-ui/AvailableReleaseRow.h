#pragma once

#include "Release.h"

#include <QWidget>

namespace brisolde {

class UpdateChecker;

// A release that can be installed: its version, "Download…", the release notes when their
// address may be offered, and the checksum when the feed gives one.
class AvailableReleaseRow : public QWidget {
    Q_OBJECT

public:
    AvailableReleaseRow(const Release& release, UpdateChecker* checker, QWidget* parent = nullptr);

    // "Version 2.1 is available."
    static QString availableText(const Release& release);

private:
    QWidget* releaseNotesLink(const QUrl& notes);
    QWidget* checksumLine(const QString& sha256);
};

} // namespace brisolde
