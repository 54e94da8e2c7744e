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
    if (instance.handOver(documents)) {
        return 0;
    }
    instance.listen();
    prepare();

    AppDelegate delegate;
    delegate.applicationWillFinishLaunching();
    DocumentController controller(std::make_shared<DocumentDialogPanels>());
    LibraryCommands commands(controller, &KestranaApp::showUpdateSettings);
    connect(&instance, &SingleInstance::documentsReceived, &controller,
            &DocumentController::openLaunchDocuments);
    delegate.applicationDidFinishLaunching();
    controller.launch(documents);
    // No scan outlives the run, and none is applied once the user has quit.
    connect(this, &QCoreApplication::aboutToQuit, [] { ScanThreads::shared().stopAll(); });
    const int status = exec();
    // A setting changed just before quitting is still on its way to the file.
    SettingsStore::shared().flush();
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
