#pragma once

#include <QApplication>
#include <QStringList>
#include <QUrl>
#include <chrono>

namespace kestrana {

// The application: its identity, its set-up before the first window, and the run that opens
// the document windows with their menus. One process serves every launch of the user.
class KestranaApp final : public QApplication {
    Q_OBJECT

public:
    KestranaApp(int& argc, char** argv);

    // "https://" + the update server's host (a build setting) + "/kestrana/kestrana.json".
    static const QString& updateFeedURL();

    // Hands the documents of this launch to the running instance if there is one, else sets
    // up the application, opens its windows and runs until it quits.
    int run();

    // Lets the threads of the process take their memory from eight heaps, as many as a scan has
    // readers, not glibc's eight per processor core: with those, three rescans of a changing
    // million-file library kept 13 to 16 MB more; with two, a scan took 14 to 21% longer, its
    // readers waiting on each other's heap locks. Large blocks always come from the system:
    // glibc otherwise takes them from a heap once a block that large was given back, and each
    // heap then keeps up to twice that free (the peak of three rescans varied by 12 MB).
    // Done as the application starts.
    static void limitHeaps();

    // What "Check for Updates…" brings forward: the settings window on its General tab.
    static void showUpdateSettings();

    // The documents named by the launch's arguments (after the program's name), as absolute
    // paths; file URLs are taken too. Paths keep their bytes (see NativePath.h).
    static QStringList documentArguments(const QStringList& arguments);

    // How long the end of a run waits for its settings to be written.
    static constexpr std::chrono::milliseconds settingsWriteTimeLimit{3000};

private:
    // Everything that must hold before any window exists: the language, the look, the
    // appearance setting and the update checker.
    void prepare();

    QStringList nativeArguments_;
};

} // namespace kestrana
