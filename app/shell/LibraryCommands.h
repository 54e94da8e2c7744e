#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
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
// and the update check. One set of commands serves the application; the commands that need a
// window act on the one in front and are disabled while none is. A window's menus and keys hold
// items of their own, beside the window's own undo, redo and toolbar items: an item of a command
// that needs a window acts on the window whose menu holds it and shows that window's state (a
// screen reader can press an item in a window behind the front one); any other item shows its
// command's state and runs it.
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
    // An operation of a command that acts on one document window; `checked` is the new check of
    // the item that ran it.
    using WindowOperation = std::function<void(DocumentWindow& window, bool checked)>;
    // Where a window's state shows: for each command, the shared command itself (the front
    // window's state) or one window's own item.
    using Items = std::function<QAction*(QAction* command)>;
    struct WindowItems;
    static Items lookup(std::shared_ptr<WindowItems> items);

    void populate(DocumentWindow& window);
    QAction* makeAction(const QString& name, const QString& text, const QKeySequence& shortcut,
                        std::function<void()> run);
    QAction* makeWindowAction(const QString& name, const QString& text,
                              const QKeySequence& shortcut, WindowOperation run);
    // A checkable item bound to the boolean setting `key`, named after it.
    void makeToggle(const QString& key, const QString& text, bool defaultValue);
    void makeViewActions();
    void makeChartStyleActions();

    // An item of `command` owned by `owner`, the window's own when `items` is given.
    QAction* itemFor(QAction* command, QObject* owner, const std::shared_ptr<WindowItems>& items);
    void addItems(QWidget* widget, const QList<QAction*>& commands,
                  const std::shared_ptr<WindowItems>& items = {});
    void addChoiceItems(QMenu* menu, const QList<QAction*>& commands,
                        const std::shared_ptr<WindowItems>& items);
    void fillFileMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items);
    void fillEditMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items);
    void fillViewMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items);
    void fillHelpMenu(QMenu* menu);
    void fillRecentMenu(QMenu* menu);
    void equip(QWidget* window);

    // Keeps `item`'s showing the state of `window` while `context` lives.
    QList<QMetaObject::Connection> watch(DocumentWindow* window, const Items& item,
                                         QObject* context);
    void followActiveWindow();
    void refreshAll(DocumentWindow* window, const Items& item);
    void refreshWindowItems(DocumentWindow* window, const Items& item);
    void refreshExportItems(DocumentWindow* window, const Items& item);
    void refreshCopyItem(DocumentWindow* window, const Items& item);
    void refreshSetting(const QString& key);

    DocumentController& documents_;
    QHash<const QAction*, WindowOperation> windowOperations_;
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
