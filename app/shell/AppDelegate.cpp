#include "AppDelegate.h"

#include "UpdateChecker.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace kestrana {

// Without a menu bar that outlives its windows, an application left with no window would be
// out of reach: closing the last window ends the run, unless the help or settings window is
// still open, which counts as a window like any other.
void AppDelegate::applicationWillFinishLaunching() {
    QApplication::setQuitOnLastWindowClosed(true);
}

void AppDelegate::applicationDidFinishLaunching() {
    QSettings settings;
    removeLegacyStorage(settings, applicationSupportLocation());
    brisolde::UpdateChecker::shared().checkIfDue();
}

void AppDelegate::removeLegacyStorage(QSettings& settings, const QString& applicationSupport) {
    settings.remove(QStringLiteral("libraries"));
    settings.remove(QStringLiteral("libraryBookmark"));
    if (applicationSupport.isEmpty()) {
        return;
    }
    const QString legacy = QDir(applicationSupport).filePath(QStringLiteral("Kestrana"));
    const QFileInfo info(legacy);
    // A link is removed itself; following it would empty a folder that is not ours.
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        QFile::remove(legacy);
    } else if (info.isDir()) {
        QDir(legacy).removeRecursively();
    }
}

QString AppDelegate::applicationSupportLocation() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

} // namespace kestrana
