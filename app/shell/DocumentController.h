#pragma once

#include "model/FocusedWindow.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kestrana {

class DocumentPanels;
class DocumentWindow;

// Makes, opens and restores the document windows (File > New, Open…, Open Recent, and the
// windows that were open when the application last quit) and knows which one is in front, the
// window that Close, Save, Save As… and Revert act on.
class DocumentController final : public QObject {
    Q_OBJECT

public:
    explicit DocumentController(std::shared_ptr<DocumentPanels> panels, QObject* parent = nullptr);
    ~DocumentController() override;

    FocusedWindow& focusedWindow() { return focused_; }
    // The document window in front; none while no document window is (the help window, say).
    DocumentWindow* activeWindow() const;
    std::vector<DocumentWindow*> windows() const;

    // Each new or opened window is shown and becomes the active one.
    DocumentWindow* newDocument();
    // A document already open is brought to the front rather than opened twice. On failure the
    // user is told and the answer is null; null too while the same document is still being read
    // for an earlier request. Reads aside: the windows go on drawing and answering meanwhile.
    DocumentWindow* openDocument(const QString& path);
    void openWithPanel();
    // The documents a later launch names; with none, a window: the one in front, else a new
    // one. Launches are taken one after another: one that comes while another is handled (its
    // reads, the failure shown) waits its turn, so that no number of launches nests.
    void openLaunchDocuments(const QStringList& paths);
    // The first launch: the windows of the last run, then the documents named, and a new
    // untitled document when that leaves no window.
    void launch(const QStringList& paths);

    // The windows recorded at the last quit, in their order and with their state. A document
    // that can no longer be read is left out.
    void restoreWindows();
    // Closes every document window, asking about unsaved changes; once all have closed, the
    // ones that were open are recorded for the next launch and the application quits.
    void quit();

    // For tests: runs on the reading thread before each document is read, so that a test can
    // hold a read while it looks at the window.
    void setBeforeRead(std::function<void()> beforeRead);

signals:
    // From the start of a quit until it is cancelled.
    void quittingChanged(bool quitting);
    void activeWindowChanged();
    // A window was made; the menus fill its menu bar.
    void windowAdded(DocumentWindow* window);

private:
    DocumentWindow* readInWindow(const QString& path, QString& failure,
                                 const QVariantMap* restored = nullptr);
    DocumentWindow* adopt(DocumentWindow* window);
    void present(DocumentWindow* window);
    void bringToFront(DocumentWindow* window);
    DocumentWindow* windowWithPath(const QString& path) const;
    QString nextUntitledName() const;
    void openWaitingLaunches();
    void openLaunchRequest(const QStringList& paths);
    void recordOpenWindows(const std::vector<DocumentWindow*>& windows);

    std::shared_ptr<DocumentPanels> panels_;
    FocusedWindow focused_;
    std::vector<QPointer<DocumentWindow>> windows_;    // in the order they were made
    QHash<QString, QPointer<DocumentWindow>> reading_; // windows reading, by sameFileKey
    std::function<void()> beforeRead_;
    bool recordedAtQuit_ = false;
    QList<QStringList> launchRequests_; // waiting for the one in hand
    bool handlingLaunches_ = false;
};

} // namespace kestrana
