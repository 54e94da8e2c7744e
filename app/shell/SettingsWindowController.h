#pragma once

#include "SettingsSelection.h"

#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QAction;
class QToolBar;
class QVariantAnimation;

namespace kestrana {

class SettingsView;

// Owns the settings window: a fixed-size window whose toolbar switches between the General and
// Charts tabs and which fits its height to the tab shown, keeping its top edge in place. It has
// a title and a close button only: there is nothing to minimise, and it cannot grow.
// Closing the window only hides it; it comes back with the same tab and position.
class SettingsWindowController final : public QObject {
    Q_OBJECT

public:
    // The one controller of the run, made with its window at first use.
    static SettingsWindowController& shared();

    explicit SettingsWindowController(QObject* parent = nullptr);
    ~SettingsWindowController() override;

    // The identifiers of the toolbar items, in order.
    static QStringList itemIdentifiers();

    QMainWindow* window() const { return window_; }
    SettingsSelection* selection() { return &selection_; }
    SettingsView* view() const { return view_; }
    QToolBar* toolBar() const { return toolBar_; }
    QAction* itemAction(SettingsTab tab) const;
    // The height of the content area under the toolbar.
    int contentHeight() const;

    // Shows the window, frontmost and active, on the tab it showed last.
    void show();
    // Switches to the General tab (animated only when the window is on screen) and shows the
    // window: where "Check for Updates…" reports its result.
    void showUpdateSettings();
    void select(SettingsTab tab, bool animate);

private:
    void makeToolBar();
    void makeTabKeys();
    void setContentHeight(int height, bool animate);

    SettingsSelection selection_;
    QPointer<QMainWindow> window_;
    QToolBar* toolBar_ = nullptr;
    SettingsView* view_ = nullptr;
    QVariantAnimation* resizing_ = nullptr;
};

} // namespace kestrana
