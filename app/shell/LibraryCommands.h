#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QAction;
class QKeySequence;
class QActionGroup;
class QMenu;
class QMenuBar;
class QWidget;

namespace kestrana {

class DocumentController;
class DocumentWindow;
class LibraryModel;

// The menu bar of the document windows: the document commands, the library commands (choose,
// rescan, export), the view, chart style and counting options, the inspector, help, settings
// and the update check. One set of commands serves every window; the commands that need a
// window act on the one in front and are disabled while none is. A window's menus and keys hold
// items of their own, each showing its command's state and running it, beside the window's own
// undo, redo and toolbar items.
class LibraryCommands final : public QObject {
    Q_OBJECT

public:
    using ShowUpdateResult = std::function<void()>;

    // Fills the menu bar of every window that `documents` makes from now on.
    // `showUpdateResult` brings forward where the result of "Check for Updates…" is shown.
    LibraryCommands(DocumentController& documents, ShowUpdateResult showUpdateResult,
                    QObject* parent = nullptr);

    // The settings window, on the tab it showed last.
    static void showSettings();

private:
    void populate(DocumentWindow& window);
    QAction* makeAction(const QString& name, const QString& text, const QKeySequence& shortcut,
                        std::function<void()> run);
    // A checkable item bound to the boolean setting `key`, named after it.
    void makeToggle(const QString& key, const QString& text, bool defaultValue);
    void makeViewActions();
    void makeChartStyleActions();

    void fillFileMenu(QMenu* menu);
    void fillEditMenu(QMenu* menu, DocumentWindow& window);
    void fillViewMenu(QMenu* menu, DocumentWindow& window);
    void fillHelpMenu(QMenu* menu);
    void fillRecentMenu(QMenu* menu);
    void equip(QWidget* window);

    // Runs a document operation on the front window, if there is one.
    void withWindow(bool (DocumentWindow::*operation)());
    // Runs a library operation on the front window's model, if there is a front window.
    void withModel(void (LibraryModel::*operation)());
    void exportView(bool asJSON);

    void followActiveWindow();
    void refreshWindowItems();
    void refreshExportItems();
    void refreshCopyItem();
    void refreshSetting(const QString& key);

    DocumentController& documents_;
    ShowUpdateResult showUpdateResult_;
    QList<QMetaObject::Connection> activeConnections_;

    QAction* newDocument_;
    QAction* open_;
    QAction* close_;
    QAction* save_;
    QAction* saveAs_;
    QAction* revert_;
    QAction* quit_;
    QAction* chooseLibrary_;
    QAction* rescan_;
    QAction* exportCSV_;
    QAction* exportJSON_;
    QAction* copy_;
    QActionGroup* viewModes_;
    QActionGroup* chartStyles_;
    struct SettingToggle {
        QAction* action;
        QString key;
        bool defaultValue;
    };
    std::vector<SettingToggle> settingToggles_;
    QAction* showInspector_;
    QAction* help_;
    QAction* settings_;
    QAction* about_;
};

} // namespace kestrana
