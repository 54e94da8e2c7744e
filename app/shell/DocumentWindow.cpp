#include "DocumentWindow.h"

#include "ContentView.h"
#include "DocumentPanels.h"
#include "DocumentWork.h"
#include "PlaceholderView.h"
#include "document/DocumentError.h"
#include "document/NativePath.h"
#include "document/ScanDocument.h"
#include "model/FocusedWindow.h"
#include "model/LibraryModel.h"
#include "model/WindowState.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolBar>

namespace kestrana {

namespace {

const QString pathKey = QStringLiteral("path");
const QString geometryKey = QStringLiteral("geometry");

bool isPackagePath(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1StringView(DocumentWindow::packageSuffix),
                                            Qt::CaseInsensitive) == 0;
}

QString withPackageSuffix(const QString& path) {
    return isPackagePath(path)
               ? path
               : path + QLatin1Char('.') + QLatin1StringView(DocumentWindow::packageSuffix);
}

// A reverted window keeps what it showed.
void copyViewState(const WindowState& from, WindowState& to) {
    to.setSelectedCamera(from.selectedCamera());
    to.setViewMode(from.viewMode());
    to.setShowInspector(from.showInspector());
}

} // namespace

DocumentWindow::DocumentWindow(std::unique_ptr<ScanDocument> document, QString path,
                               QString untitledName, std::shared_ptr<DocumentPanels> panels,
                               FocusedWindow& focused)
    : path_(std::move(path)), untitledName_(std::move(untitledName)), panels_(std::move(panels)),
      focused_(focused), toolBar_(addToolBar(tr("Toolbar", "Window toolbar"))) {
    setAttribute(Qt::WA_DeleteOnClose);
    resize(defaultSize);
    toolBar_->setObjectName(QStringLiteral("documentToolBar"));
    toolBar_->setMovable(false);
    connect(&undoStack_, &QUndoStack::cleanChanged, this, [this] {
        setWindowModified(isEdited());
        emit editedChanged();
    });
    if (document) {
        install(std::move(document));
        return;
    }
    auto* reading = new PlaceholderView(QStringLiteral("camera.metering.matrix"),
                                        //: Placeholder title while a document is read
                                        tr("Opening…"), this);
    reading->setDescription(readingText());
    setCentralWidget(reading);
    setActivity(readingText());
    updateTitle();
}

// The content goes first: its views still read the model the document holds.
DocumentWindow::~DocumentWindow() {
    delete content_;
}

WindowState* DocumentWindow::state() const {
    return content_ ? content_->state() : nullptr;
}

QString DocumentWindow::displayName() const {
    return path_.isEmpty() ? untitledName_ : QFileInfo(path_).completeBaseName();
}

void DocumentWindow::install(std::unique_ptr<ScanDocument> document) {
    ContentView* const previous = content_;
    document_ = std::move(document);
    undoStack_.clear();
    const std::shared_ptr<LibraryModel> model = document_->model();
    model->setPanels(panels_->filePanels(this));
    // Told once the model has finished the failed step, over this window.
    connect(
        model.get(), &LibraryModel::actionFailed, this,
        [this](const QString& message) { panels_->showError(this, message, {}); },
        Qt::QueuedConnection);
    content_ = new ContentView(model, this);
    content_->setUndoStack(&undoStack_);
    toolBar_->clear();
    content_->populateToolBar(toolBar_);
    connect(content_, &ContentView::windowSubtitleChanged, this, &DocumentWindow::updateTitle);
    registerWithFocus();
    if (previous) {
        copyViewState(*previous->state(), *content_->state());
        if (focused_.active() == previous->state()) {
            focused_.setActive(content_->state());
        }
    }
    setCentralWidget(content_); // deletes the previous content
    // At once: in a window already shown (a document that was read, or reverted), the layout
    // would show it only on the next turn of the event loop.
    content_->show();
    updateTitle();
    emit contentChanged();
}

bool DocumentWindow::save() {
    return isPackagePath(path_) ? writeTo(path_) : saveAs();
}

bool DocumentWindow::saveAs() {
    if (isBusy()) {
        return false;
    }
    const std::optional<QString> chosen = panels_->runSavePanel(
        this, displayName() + QLatin1Char('.') + QLatin1StringView(packageSuffix));
    if (!chosen) {
        return false;
    }
    const QString path = withPackageSuffix(documentPath(*chosen));
    // Two windows on one file would overwrite each other's saves.
    if (openElsewhere_ && openElsewhere_(path)) {
        panels_->showError(this,
                           tr("The document “%1” is open in another window.")
                               .arg(QFileInfo(path).completeBaseName()),
                           tr("Close it there first, or save this document under another name."));
        return false;
    }
    return writeTo(path);
}

bool DocumentWindow::writeTo(const QString& path) {
    if (isBusy()) {
        return false;
    }
    // The document takes the model's file now rather than on the next turn of the event loop;
    // that costs no copy of the records.
    document_->syncLatest(*document_->model());
    const int savedIndex = undoStack_.index();
    setActivity(tr("Saving…"));
    try {
        runDocumentWork([&] { document_->save(nativePath(path)); },
                        DocumentError::Code::fileWriteFailed);
    } catch (const DocumentError& error) {
        setActivity({});
        panels_->showError(this,
                           tr("The document “%1” could not be saved.")
                               .arg(QFileInfo(withPackageSuffix(path)).completeBaseName()),
                           error.localizedDescription());
        return false;
    }
    setActivity({});
    const bool moved = path != path_;
    path_ = path;
    // A change made while the file was written (a scan that ended) is not in it.
    if (undoStack_.index() == savedIndex) {
        undoStack_.setClean();
    }
    updateTitle();
    if (moved) {
        emit pathChanged();
    }
    emit saved(path_);
    return true;
}

bool DocumentWindow::read(QString& failure, const std::function<void()>& beforeRead) {
    std::unique_ptr<ScanDocument> saved = readAside(readingText(), failure, beforeRead);
    if (saved) {
        install(std::move(saved));
    }
    return content_ != nullptr;
}

bool DocumentWindow::revert() {
    if (!canRevert() || !panels_->confirmRevert(this, displayName())) {
        return false;
    }
    QString failure;
    std::unique_ptr<ScanDocument> saved = readAside(tr("Reverting…"), failure);
    if (!saved) {
        panels_->showError(this, tr("The document “%1” could not be reverted.").arg(displayName()),
                           failure);
        return false;
    }
    install(std::move(saved));
    return true;
}

std::unique_ptr<ScanDocument> DocumentWindow::readAside(const QString& activity, QString& failure,
                                                        const std::function<void()>& beforeRead) {
    std::unique_ptr<ScanDocument> saved;
    setActivity(activity);
    try {
        runDocumentWork(
            [&] {
                if (beforeRead) {
                    beforeRead();
                }
                saved = ScanDocument::open(nativePath(path_));
            },
            DocumentError::Code::fileReadFailed);
    } catch (const DocumentError& error) {
        failure = error.localizedDescription();
    }
    setActivity({});
    return saved;
}

QString DocumentWindow::readingText() const {
    //: Status while a document is read; %1 is its file name
    return tr("Reading “%1”…").arg(QFileInfo(path_).fileName());
}

void DocumentWindow::saveState(QVariantMap& values) const {
    values.insert(pathKey, storedPath(path_));
    values.insert(geometryKey, saveGeometry());
    state()->saveState(values);
}

void DocumentWindow::restoreState(const QVariantMap& settings) {
    restoreGeometry(settings.value(geometryKey).toByteArray());
    if (state()) {
        state()->restoreState(settings);
    }
}

void DocumentWindow::closeEvent(QCloseEvent* event) {
    if (isBusy()) {
        event->ignore();
        return;
    }
    if (isEdited()) {
        switch (panels_->askToSaveChanges(this, displayName())) {
        case UnsavedChoice::save:
            if (!save()) {
                event->ignore();
                return;
            }
            break;
        case UnsavedChoice::discard:
            break;
        case UnsavedChoice::cancel:
            event->ignore();
            return;
        }
    }
    event->accept();
    // Deleted only later: until then the menus must no longer reach the window.
    focused_.remove(state());
}

// The top-level window exists only once shown; the menus follow the focus through it.
void DocumentWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (windowHandle() != registeredWindow_) {
        registerWithFocus();
    }
}

void DocumentWindow::registerWithFocus() {
    if (!state()) {
        return; // nothing to act on before the document is read
    }
    registeredWindow_ = windowHandle();
    focused_.add(state(), registeredWindow_);
}

void DocumentWindow::setActivity(const QString& activity) {
    activity_ = activity;
    statusBar()->setVisible(isBusy());
    statusBar()->showMessage(activity_);
    if (isBusy()) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    emit busyChanged();
}

void DocumentWindow::updateTitle() {
    const QString subtitle = content_ ? content_->windowSubtitle() : QString();
    setWindowTitle(
        subtitle.isEmpty()
            ? displayName() + QStringLiteral("[*]")
            : tr("%1[*] — %2", "Window title: document, subtitle").arg(displayName(), subtitle));
    setWindowModified(isEdited());
}

} // namespace kestrana
