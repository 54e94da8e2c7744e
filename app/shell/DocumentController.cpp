#include "DocumentController.h"

#include "DocumentPanels.h"
#include "DocumentWindow.h"
#include "RecentDocuments.h"
#include "document/DocumentError.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "model/SettingsStore.h"
#include "model/WindowState.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <utility>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(documentsLog, "fr.zelmor.Kestrana.documents")

const QString openWindowsKey = QStringLiteral("openWindows");

QString sameFileKey(const QString& path) {
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

} // namespace

// The window shows at once, saying what it reads, while the document is read aside; the windows
// go on meanwhile, and may ask for the same document again, which then brings its window to
// the front. A document that cannot be read takes its window away again.
DocumentWindow* DocumentController::readInWindow(const QString& path, QString& failure,
                                                 const QVariantMap* restored) {
    const QString key = sameFileKey(path);
    if (const QPointer<DocumentWindow> reading = reading_.value(key)) {
        reading->raise();
        reading->activateWindow();
        return nullptr;
    }
    auto* window = new DocumentWindow(nullptr, path, {}, panels_, focused_);
    if (restored) {
        window->restoreState(*restored);
    }
    present(window);
    reading_.insert(key, window);
    const bool read = window->read(failure, beforeRead_);
    reading_.remove(key);
    if (!read) {
        window->close();
        return nullptr;
    }
    if (restored) {
        window->restoreState(*restored);
    }
    windows_.push_back(window);
    std::erase_if(windows_, [](const QPointer<DocumentWindow>& w) { return w.isNull(); });
    bringToFront(window);
    // Its state took the focus as the document came, before the window counted as open.
    emit activeWindowChanged();
    return window;
}

DocumentController::DocumentController(std::shared_ptr<DocumentPanels> panels, QObject* parent)
    : QObject(parent), panels_(std::move(panels)) {
    connect(&focused_, &FocusedWindow::activeChanged, this,
            &DocumentController::activeWindowChanged);
    // However the run ends, the next launch brings back what is open now; closing the last
    // window first leaves nothing to bring back.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] {
        if (!recordedAtQuit_) {
            recordOpenWindows(windows());
        }
    });
}

// The windows lean on the controller's focus tracking, so they go first.
DocumentController::~DocumentController() {
    for (const QPointer<DocumentWindow>& window : windows_) {
        delete window;
    }
}

// Also while a window is being shown, before it counts among the open ones.
DocumentWindow* DocumentController::activeWindow() const {
    WindowState* const active = focused_.active();
    for (const QPointer<DocumentWindow>& window : windows_) {
        if (window && active && window->state() == active) {
            return window;
        }
    }
    return nullptr;
}

// A closed window lingers, hidden, until it is deleted.
std::vector<DocumentWindow*> DocumentController::windows() const {
    std::vector<DocumentWindow*> open;
    for (const QPointer<DocumentWindow>& window : windows_) {
        if (window && window->isVisible()) {
            open.push_back(window);
        }
    }
    return open;
}

DocumentWindow* DocumentController::newDocument() {
    return adopt(new DocumentWindow(std::make_unique<ScanDocument>(), {}, nextUntitledName(),
                                    panels_, focused_));
}

DocumentWindow* DocumentController::openDocument(const QString& path) {
    const QString absolute = documentPath(path);
    if (DocumentWindow* open = windowWithPath(absolute)) {
        bringToFront(open);
        return open;
    }
    QString failure;
    DocumentWindow* window = readInWindow(absolute, failure);
    if (!window && failure.isEmpty()) {
        return nullptr; // already being read
    }
    if (!window) {
        panels_->showError(
            activeWindow(),
            tr("The document “%1” could not be opened.").arg(QFileInfo(absolute).fileName()),
            failure);
        return nullptr;
    }
    RecentDocuments::add(absolute);
    return window;
}

void DocumentController::openWithPanel() {
    if (const std::optional<QString> path = panels_->runOpenPanel(activeWindow())) {
        openDocument(*path);
    }
}

void DocumentController::openLaunchDocuments(const QStringList& paths) {
    launchRequests_.append(paths);
    if (!handlingLaunches_) {
        openWaitingLaunches();
    }
}

void DocumentController::openWaitingLaunches() {
    handlingLaunches_ = true;
    while (!launchRequests_.isEmpty()) {
        openLaunchRequest(launchRequests_.takeFirst());
    }
    handlingLaunches_ = false;
}

void DocumentController::openLaunchRequest(const QStringList& paths) {
    for (const QString& path : paths) {
        openDocument(path);
    }
    if (!paths.isEmpty()) {
        return;
    }
    DocumentWindow* front = activeWindow();
    if (!front && !windows().empty()) {
        front = windows().back();
    }
    if (front) {
        bringToFront(front);
    } else {
        newDocument();
    }
}

// Later launches wait until this one has its windows.
void DocumentController::launch(const QStringList& paths) {
    handlingLaunches_ = true;
    restoreWindows();
    for (const QString& path : paths) {
        openDocument(path);
    }
    if (windows().empty()) {
        newDocument();
    }
    openWaitingLaunches();
}

// Recorded as QSettings records an array: "openWindows/1/path"…, then "openWindows/size".
void DocumentController::restoreWindows() {
    const SettingsStore& store = SettingsStore::shared();
    const int count = store.value(openWindowsKey + QStringLiteral("/size")).toInt();
    for (int index = 1; index <= count; ++index) {
        const QVariantMap settings =
            store.group(QStringLiteral("%1/%2").arg(openWindowsKey).arg(index));
        const QString path = pathFromStored(settings.value(QStringLiteral("path")));
        QString failure;
        if (path.isEmpty() || windowWithPath(path) || !readInWindow(path, failure, &settings)) {
            qCWarning(documentsLog) << "Not restoring" << path << failure;
        }
    }
}

// What is open is recorded first: windows close one by one, and a cancelled close leaves a
// record that the real end of the run replaces. The record is written aside, so the windows go
// at once even while the settings file is locked.
void DocumentController::quit() {
    const std::vector<DocumentWindow*> open = windows();
    recordOpenWindows(open);
    emit quittingChanged(true);
    for (DocumentWindow* window : open) {
        if (!window->close()) {
            emit quittingChanged(false);
            return;
        }
    }
    recordedAtQuit_ = true;
    QCoreApplication::quit();
}

DocumentWindow* DocumentController::adopt(DocumentWindow* window) {
    windows_.push_back(window);
    std::erase_if(windows_, [](const QPointer<DocumentWindow>& w) { return w.isNull(); });
    present(window);
    return window;
}

// Shown in front with its menus; a window whose document is still being read counts among
// the open ones only once it is read.
void DocumentController::present(DocumentWindow* window) {
    window->setOpenElsewhere([this, window](const QString& path) {
        const DocumentWindow* other = windowWithPath(path);
        return other && other != window;
    });
    connect(window, &DocumentWindow::saved, this,
            [](const QString& path) { RecentDocuments::add(path); });
    emit windowAdded(window);
    bringToFront(window);
}

void DocumentController::setBeforeRead(std::function<void()> beforeRead) {
    beforeRead_ = std::move(beforeRead);
}

void DocumentController::bringToFront(DocumentWindow* window) {
    window->show();
    window->raise();
    window->activateWindow();
    focused_.setActive(window->state());
}

DocumentWindow* DocumentController::windowWithPath(const QString& path) const {
    const QString key = sameFileKey(path);
    for (DocumentWindow* window : windows()) {
        if (!window->path().isEmpty() && sameFileKey(window->path()) == key) {
            return window;
        }
    }
    return nullptr;
}

QString DocumentController::nextUntitledName() const {
    QStringList used;
    for (const DocumentWindow* window : windows()) {
        if (window->path().isEmpty()) {
            used << window->displayName();
        }
    }
    for (int number = 1;; ++number) {
        const QString name = number == 1 ? tr("Untitled") : tr("Untitled %1").arg(number);
        if (!used.contains(name)) {
            return name;
        }
    }
}

// Untitled documents have nothing to reopen from, so only saved ones are recorded.
void DocumentController::recordOpenWindows(const std::vector<DocumentWindow*>& windows) {
    SettingsStore& store = SettingsStore::shared();
    store.remove(openWindowsKey);
    int index = 0;
    for (const DocumentWindow* window : windows) {
        if (window->path().isEmpty()) {
            continue;
        }
        QVariantMap values;
        window->saveState(values);
        ++index;
        for (auto value = values.cbegin(); value != values.cend(); ++value) {
            store.setValue(
                QStringLiteral("%1/%2/%3").arg(openWindowsKey).arg(index).arg(value.key()),
                value.value());
        }
    }
    store.setValue(openWindowsKey + QStringLiteral("/size"), index);
}

} // namespace kestrana
