#pragma once

#include <QObject>
#include <QString>

class QSettings;

namespace kestrana {

// Answers the application's launch and lifecycle questions.
class AppDelegate final : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Before the first window: how the application ends.
    void applicationWillFinishLaunching();
    // Once the application is set up: drops what older versions left behind, then runs the
    // update check if one is due.
    void applicationDidFinishLaunching();

    // The settings keys "libraries" and "libraryBookmark", and the folder "Kestrana" in
    // `applicationSupport` (the user's data folder; nothing happens when it is empty). Every
    // failure is ignored: the next launch tries again.
    static void removeLegacyStorage(QSettings& settings, const QString& applicationSupport);
    // The user's data folder, where older versions kept a "Kestrana" folder; empty when unknown.
    static QString applicationSupportLocation();
};

} // namespace kestrana
