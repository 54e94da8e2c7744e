#include "KestranaApp.h"

#include "AboutBox.h"
#include "AppDelegate.h"
#include "AppInfo.h"
#include "AppStyle.h"
#include "BuildSettings.h"
#include "DocumentController.h"
#include "DocumentDialogPanels.h"
#include "LibraryCommands.h"
#include "NativePath.h"
#include "SettingsWindowController.h"
#include "SingleInstance.h"
#include "Translations.h"
#include "UpdateChecker.h"
#include "UpdateSettings.h"
#include "model/AppearanceSetting.h"
#include "model/ScanThreads.h"
#include "model/SettingsStore.h"

#include <QSettings>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace kestrana {

KestranaApp::KestranaApp(int& argc, char** argv) : QApplication(argc, argv) {
    limitHeaps();
    // A save past the user's file-size limit then fails with EFBIG and is reported like one on
    // a full disk, instead of ending the program with every unsaved change.
    std::signal(SIGXFSZ, SIG_IGN);
    setOrganizationName(QStringLiteral("zelmor"));
    setApplicationName(QStringLiteral("Kestrana"));
    setApplicationVersion(brisolde::AppInfo::current().version);
    // Ties the windows to the installed desktop entry, and with it to the icon.
    setDesktopFileName(QStringLiteral("fr.zelmor.kestrana"));
    // What is left once Qt has taken its own options. arguments() decodes them as text, which
    // loses the bytes of a name that is not UTF-8.
    for (int index = 0; index < argc; ++index) {
        nativeArguments_ << pathFromNative(argv[index]);
    }
}

void KestranaApp::limitHeaps() {
#ifdef __GLIBC__
    mallopt(M_ARENA_MAX, 8);
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}

const QString& KestranaApp::updateFeedURL() {
    static const QString url = brisolde::BuildSettings::feedURL();
    return url;
}

int KestranaApp::run() {
    const QStringList documents = documentArguments(nativeArguments_);
    SingleInstance instance(SingleInstance::defaultServerName());
    switch (instance.start(documents)) {
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::failed:
        std::fputs("kestrana: the running instance did not take the documents\n", stderr);
        return 1;
    case SingleInstance::Start::instance:
        break;
    }
    prepare();

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    DocumentController controller(std::make_shared<DocumentDialogPanels>());
    LibraryCommands commands(controller, &KestranaApp::showUpdateSettings);
    // Each launch is handled from the event loop, never inside the reading of another.
    connect(&instance, &SingleInstance::documentsReceived, &controller,
            &DocumentController::openLaunchDocuments, Qt::QueuedConnection);
    // A launch while quitting gets a window of its own: it becomes the next instance.
    connect(&controller, &DocumentController::quittingChanged, &instance,
            [&instance](bool quitting) { quitting ? instance.close() : void(instance.listen()); });
    connect(this, &QCoreApplication::aboutToQuit, &instance, &SingleInstance::close);
    delegate.applicationDidFinishLaunching();
    controller.launch(documents);
    // No scan outlives the run, and none is applied once the user has quit.
    connect(this, &QCoreApplication::aboutToQuit, [] { ScanThreads::shared().stopAll(); });
    const int status = exec();
    // A setting changed just before quitting is still on its way to the file, unless another
    // program holds the file locked: the run then ends without it, leaving the writer waiting.
    if (!SettingsStore::shared().flush(int(settingsWriteTimeLimit.count()))) {
        std::fputs("kestrana: the settings file stayed locked; this run's settings are lost\n",
                   stderr);
        std::fflush(nullptr);
        std::_Exit(status);
    }
    return status;
}

void KestranaApp::prepare() {
    installTranslations(*this);
    setStyle(new AppStyle);
    setWindowIcon(applicationIcon());
    applySavedAppearance(QSettings());
    static UpdateSettings updateSettings; // outlives the checker, which the application owns
    brisolde::UpdateChecker::configureShared(updateFeedURL(), brisolde::AppInfo::current(),
                                             &updateSettings);
}

void KestranaApp::showUpdateSettings() {
    SettingsWindowController::shared().showUpdateSettings();
}

QStringList KestranaApp::documentArguments(const QStringList& arguments) {
    QStringList documents;
    for (const QString& argument : arguments.mid(1)) {
        const QUrl url(argument);
        const QString path = url.isLocalFile() ? pathFromUrl(url) : argument;
        if (!path.isEmpty()) {
            documents << documentPath(path);
        }
    }
    return documents;
}

} // namespace kestrana
