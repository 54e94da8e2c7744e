#pragma once

#include "Export.h"
#include "LibraryModel.h"

#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <memory>
#include <optional>

class QAction;
class QStackedWidget;
class QToolBar;
class QUndoStack;

namespace kestrana {

class InspectorView;
class NoticeBanner;
class PlaceholderView;
class RedrawTrigger;
class SidebarView;
class StatusBarView;
class WindowState;
enum class ViewMode;

// The whole content of one document window: the camera sidebar, the detail column (notice
// banner, a placeholder or the view of the view mode, update banner, status bar) and the
// inspector column while it is shown. It owns the window's state, fills the window's toolbar
// and redraws whenever the model, the window's state or a setting changes.
class ContentView final : public QWidget {
    Q_OBJECT

public:
    // What the main area shows; the first that applies wins, so saved records stay visible
    // during a rescan and after a failed one.
    enum class MainArea { noLibrary, scanning, unreadable, view };

    static constexpr int detailMinimumWidth = 440;

    explicit ContentView(std::shared_ptr<LibraryModel> library, QWidget* parent = nullptr);

    WindowState* state() const { return state_; }

    // The View picker, Rescan and Inspector; the window owns the toolbar.
    void populateToolBar(QToolBar* toolBar);
    // The model's undoable changes go to the window's stack.
    void setUndoStack(QUndoStack* stack);
    // The library's name.
    QString windowSubtitle() const;

    MainArea mainArea() const;
    // Progress while scanning, otherwise the counts and the source and age of the scan.
    QString statusText() const;
    // The database fallback, else a saved scan shown without its library.
    std::optional<QString> notice() const;
    bool canRescan() const;
    // Whether the shown view has a selected row that it shows, which Copy then copies.
    bool canCopy() const;
    void copySelection();

    // Where the age of the scan is counted from; the system clock unless replaced.
    void setClock(Export::Clock clock);

    SidebarView* sidebar() const { return sidebar_; }
    InspectorView* inspector() const { return inspector_; }
    NoticeBanner* banner() const { return banner_; }
    StatusBarView* statusBar() const { return statusBar_; }
    // The placeholder or view the main area shows now.
    QWidget* mainWidget() const;
    QAction* rescanAction() const { return rescan_; }
    QAction* inspectorAction() const { return showInspector_; }

signals:
    void windowSubtitleChanged();

private:
    QWidget* makeDetail();
    QWidget* makeViewPicker(QWidget* parent);
    QWidget* view(ViewMode mode);
    void redraw();
    void progressChanged();
    QWidget* mainAreaWidget();
    void showMainArea();

    std::shared_ptr<LibraryModel> library_;
    WindowState* state_;
    Export::Clock clock_;
    RedrawTrigger* trigger_ = nullptr;
    SidebarView* sidebar_;
    InspectorView* inspector_;
    NoticeBanner* banner_ = nullptr;
    StatusBarView* statusBar_ = nullptr;
    QStackedWidget* main_ = nullptr;
    PlaceholderView* noLibrary_ = nullptr;
    PlaceholderView* scanning_ = nullptr;
    PlaceholderView* unreadable_ = nullptr;
    std::array<QWidget*, 3> views_{}; // only the shown one is kept, by view mode
    QAction* rescan_;
    QAction* showInspector_;
    QString subtitle_;
    std::optional<ScanProgress> drawnProgress_; // as the last redraw showed it
};

} // namespace kestrana
