#pragma once

#include <QMainWindow>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QUndoStack>
#include <QVariantMap>
#include <QWindow>
#include <functional>
#include <memory>

class QToolBar;

namespace kestrana {

class ContentView;
class DocumentPanels;
class FocusedWindow;
class ScanDocument;
class WindowState;

// The window of one scan document: the content view on the document's model, the toolbar the
// content view fills, and the undo stack whose clean state says whether the document has
// unsaved changes. Saving, reverting and closing ask through the document panels.
class DocumentWindow final : public QMainWindow {
    Q_OBJECT

public:
    static constexpr QSize defaultSize{1100, 700};
    static constexpr const char* packageSuffix = "kestrana";

    // `path` is where the document was read from: empty for an untitled document, which shows
    // `untitledName`. The window registers with `focused` so the menus can act on it. Without
    // a document, the window is one whose document at `path` is still to be read (see read()).
    DocumentWindow(std::unique_ptr<ScanDocument> document, QString path, QString untitledName,
                   std::shared_ptr<DocumentPanels> panels, FocusedWindow& focused);
    ~DocumentWindow() override;

    // Reads the document at the path aside while the window says what it reads, then shows it;
    // false, with the reason in `failure`, when it cannot be read. Until then the window has
    // no document, no state and no content, and is busy. `beforeRead` runs on the reading
    // thread first, if given.
    bool read(QString& failure, const std::function<void()>& beforeRead = {});

    ScanDocument& document() const { return *document_; }
    ContentView* content() const { return content_; }
    WindowState* state() const;
    QUndoStack* undoStack() { return &undoStack_; }
    QToolBar* toolBar() const { return toolBar_; }

    QString path() const { return path_; }
    // The document's name: its file's name without the extension, or the untitled name.
    QString displayName() const;
    bool isEdited() const { return !undoStack_.isClean(); }
    // Whether Revert has a saved version to go back to.
    bool canRevert() const { return !path_.isEmpty() && isEdited() && !isBusy(); }
    // While the document is being saved or read again: the window says so, and refuses to save,
    // revert or close until that has ended.
    bool isBusy() const { return !activity_.isEmpty(); }

    // Saves in place; asks where first for a document that is not yet a package. False when
    // the save failed (the user was told), was cancelled, or the window was busy. The file is
    // written aside while the window goes on.
    bool save();
    bool saveAs();
    // After asking, reads the saved document again (aside) and drops the changes and their
    // undo.
    bool revert();

    // Whether another window shows the document at a path; Save As does not write there.
    void setOpenElsewhere(std::function<bool(const QString& path)> openElsewhere) {
        openElsewhere_ = std::move(openElsewhere);
    }

    // The window's path, geometry and view state, as the settings of its own group; a window
    // whose document is still to be read takes the geometry alone.
    void saveState(QVariantMap& values) const;
    void restoreState(const QVariantMap& settings);

signals:
    void pathChanged();
    void editedChanged();
    void busyChanged();
    // A new content view, on the document read again.
    void contentChanged();
    // The document was written to `path`.
    void saved(const QString& path);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void install(std::unique_ptr<ScanDocument> document);
    // The saved document, read aside while the window says `activity`; null, with the reason in
    // `failure`, when it cannot be read.
    std::unique_ptr<ScanDocument> readAside(const QString& activity, QString& failure,
                                            const std::function<void()>& beforeRead = {});
    void registerWithFocus();
    bool writeTo(const QString& path);
    void updateTitle();
    QString readingText() const;
    void setActivity(const QString& activity);

    std::unique_ptr<ScanDocument> document_;
    QString path_;
    QString untitledName_;
    std::shared_ptr<DocumentPanels> panels_;
    std::function<bool(const QString&)> openElsewhere_;
    FocusedWindow& focused_;
    QUndoStack undoStack_;
    QToolBar* toolBar_;
    ContentView* content_ = nullptr;
    QPointer<QWindow> registeredWindow_;
    QString activity_; // what the window is busy with; empty when it is not
};

} // namespace kestrana
