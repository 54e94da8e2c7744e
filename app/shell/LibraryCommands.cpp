/*
 * Builds one set of shared commands for the document windows and gives each window menus of items
 * that stand for them. Commands made by makeWindowAction keep their operation in
 * windowOperations_. itemFor uses that table to choose how an item behaves. It either triggers the
 * shared command and copies all of its state, or runs the operation on its own window and takes
 * its check, enabling and export text from the refresh methods. watch ties a window's state, model
 * and signals, and the settings, to those refreshes. followActiveWindow applies them to the shared
 * commands for the front window, and populate applies them to each window's own items.
 */
#include "LibraryCommands.h"

#include "AboutBox.h"
#include "DocumentController.h"
#include "DocumentWindow.h"
#include "HelpWindow.h"
#include "RecentDocuments.h"
#include "SettingsWindowController.h"
#include "UpdateCommands.h"
#include "model/ChartStyle.h"
#include "model/LibraryModel.h"
#include "model/SettingsStore.h"
#include "model/ViewMode.h"
#include "model/WindowState.h"
#include "views/ContentView.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QToolBar>

namespace kestrana {

namespace {

// The settings key of the chart style choice; refreshSetting compares changed keys against it to
// re-check the style commands.
const QString chartStyleKey = QLatin1StringView(StoredChoice<ChartStyle>::key);

// What an item shows of its command whatever the window: all but the text, check and enabling.
void followLook(QAction* item, const QAction* command) {
    // Icons have no equality; the same icon keeps its key.
    if (item->icon().cacheKey() != command->icon().cacheKey()) {
        // Set only when it differs, so a follow after each change of the command does not replace
        // an icon that is already the same.
        item->setIcon(command->icon());
    }
    item->setIconVisibleInMenu(command->isIconVisibleInMenu());
    item->setToolTip(command->toolTip());
    item->setShortcuts(command->shortcuts());
    item->setMenuRole(command->menuRole());
    item->setData(command->data());
    item->setCheckable(command->isCheckable());
    item->setVisible(command->isVisible());
}

// Copies everything, for items that mirror a shared command rather than a window of their own.
void follow(QAction* item, const QAction* command) {
    followLook(item, command);
    item->setText(command->text());
    item->setChecked(command->isChecked());
    item->setEnabled(command->isEnabled());
}

// The Items of the shared commands: each command shows its own state, which followActiveWindow
// keeps as the front window's.
QAction* itself(QAction* command) {
    return command;
}

// Empty when there is no window or the window has no state yet; the refresh methods treat both as
// "no window" and disable its commands.
std::optional<WindowContext> contextOf(DocumentWindow* window) {
    return window && window->state() ? std::optional(window->state()->windowContext())
                                     : std::nullopt;
}

// Runs a document operation on a window.
auto onWindow(bool (DocumentWindow::*operation)()) {
    // The operation's result is dropped, and so is the item's check.
    return [operation](DocumentWindow& window, bool) { (window.*operation)(); };
}

// Runs a library operation on a window's model.
auto onModel(void (LibraryModel::*operation)()) {
    // Does nothing for a window without a context, so a command reaching such a window is a no-op.
    return [operation](DocumentWindow& window, bool) {
        if (const auto context = contextOf(&window)) {
            (context->model.get()->*operation)();
        }
    };
}

// The payload is built from the window's current export context at the time of the export;
// `asJSON` picks JSON over CSV.
void exportView(DocumentWindow& window, bool asJSON) {
    if (const auto context = contextOf(&window)) {
        context->model->exportPayload(window.state()->exportContext().make(), asJSON);
    }
}

} // namespace

// A window and its own items of the commands that act on a window, by command.
struct LibraryCommands::WindowItems {
    // Not owned; the lambdas that hold this struct run only while items of this window exist.
    DocumentWindow* window;
    // Filled by itemFor, only for commands made by makeWindowAction, each mapped to the one item
    // this window holds for it.
    QHash<const QAction*, QAction*> own;
};

LibraryCommands::Items LibraryCommands::lookup(std::shared_ptr<WindowItems> items) {
    // The shared_ptr is captured so the map outlives populate. A command with no item in the map
    // gives nullptr, so the refresh methods ask only for commands added with `items`.
    return [items = std::move(items)](QAction* command) { return items->own.value(command); };
}

// The document shortcuts are spelled out: the platform's standard keys differ from desktop to
// desktop (Close is Ctrl+F4 on some), and these are the ones the help pages name.
LibraryCommands::LibraryCommands(DocumentController& documents, ShowUpdateResult showUpdateResult,
                                 QObject* parent)
    : QObject(parent), documents_(documents), showUpdateResult_(std::move(showUpdateResult)) {
    // The commands sit on no widget; their keys work through the items that itemFor copies the
    // shortcuts to.
    newDocument_ =
        makeAction(QStringLiteral("newDocument"), tr("New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                   [this] { documents_.newDocument(); });
    open_ = makeAction(QStringLiteral("open"), tr("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
                       [this] { documents_.openWithPanel(); });
    close_ = makeWindowAction(QStringLiteral("close"), tr("Close"),
                              QKeySequence(Qt::CTRL | Qt::Key_W), onWindow(&DocumentWindow::close));
    save_ = makeWindowAction(QStringLiteral("save"), tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                             onWindow(&DocumentWindow::save));
    saveAs_ = makeWindowAction(QStringLiteral("saveAs"), tr("Save As…"),
                               QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                               onWindow(&DocumentWindow::saveAs));
    revert_ = makeWindowAction(QStringLiteral("revert"), tr("Revert"), {},
                               onWindow(&DocumentWindow::revert));
    quit_ = makeAction(QStringLiteral("quit"), tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                       [this] { documents_.quit(); });
    quit_->setMenuRole(QAction::QuitRole);

    chooseLibrary_ = makeWindowAction(QStringLiteral("chooseLibrary"), tr("Choose Library…"),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                      onModel(&LibraryModel::chooseLibrary));
    rescan_ = makeWindowAction(QStringLiteral("rescan"), tr("Rescan"),
                               QKeySequence(Qt::CTRL | Qt::Key_R), onModel(&LibraryModel::rescan));
    // Both export commands start without text: refreshExportItems gives them one that names the
    // current view.
    exportCSV_ = makeWindowAction(QStringLiteral("exportCSV"), {},
                                  QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                                  [](DocumentWindow& window, bool) { exportView(window, false); });
    exportJSON_ = makeWindowAction(QStringLiteral("exportJSON"), {},
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E),
                                   [](DocumentWindow& window, bool) { exportView(window, true); });
    copy_ =
        makeWindowAction(QStringLiteral("copy"), tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C),
                         [](DocumentWindow& window, bool) { window.content()->copySelection(); });

    // The order of the makeToggle calls sets the View menu: fillViewMenu gives the first toggle a
    // section of its own and lists the rest together.
    makeViewActions();
    makeChartStyleActions();
    makeToggle(QStringLiteral("groupCamerasByVendor"), tr("Group Cameras by Vendor"), false);
    makeToggle(QStringLiteral("includeFront"), tr("Show Front Cameras"), true);
    makeToggle(QStringLiteral("includeVideos"), tr("Show Videos"), true);
    makeToggle(QStringLiteral("normalizeApple"), tr("Group iPhone Lenses"), true);
    showInspector_ = makeWindowAction(QStringLiteral("showInspector"), tr("Show Inspector"),
                                      QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I),
                                      [](DocumentWindow& window, bool checked) {
                                          if (const auto context = contextOf(&window)) {
                                              context->showInspector.set(checked);
                                          }
                                      });
    // Checkable so that triggering flips the item, and the new check is what the operation stores
    // in showInspector.
    showInspector_->setCheckable(true);

    // Help also answers F1, the key this platform's users reach for.
    help_ = makeAction(QStringLiteral("help"), tr("Kestrana Help"),
                       QKeySequence(Qt::CTRL | Qt::Key_Question),
                       [this] { equip(HelpWindow::showWindow()); });
    // Replaces the list that makeAction set, keeping Ctrl+? beside the platform's help key.
    help_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence::HelpContents});
    settings_ = makeAction(QStringLiteral("settings"), tr("Settings…"),
                           QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] {
                               showSettings();
                               // Equipped after showing, so the window exists when its keys are
                               // added.
                               equip(SettingsWindowController::shared().window());
                           });
    settings_->setMenuRole(QAction::PreferencesRole);
    about_ = makeAction(QStringLiteral("about"), tr("About Kestrana"), {},
                        [this] { showAboutBox(documents_.activeWindow()); });
    about_->setMenuRole(QAction::AboutRole);

    // Settings can change outside these commands, so each change re-checks the toggles and chart
    // styles.
    connect(&SettingsStore::shared(), &SettingsStore::changed, this,
            &LibraryCommands::refreshSetting);
    connect(&documents_, &DocumentController::windowAdded, this,
            [this](DocumentWindow* window) { populate(*window); });
    // The shared commands always show the front window: each change of it rewires watch onto the
    // new one.
    connect(&documents_, &DocumentController::activeWindowChanged, this,
            &LibraryCommands::followActiveWindow);
    // Run once now so the shared commands start right, all disabled if no window is open yet.
    followActiveWindow();
}

QAction* LibraryCommands::makeAction(const QString& name, const QString& text,
                                     const QKeySequence& shortcut, std::function<void()> run) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    // An empty `run` leaves the action unconnected; makeWindowAction relies on this to connect its
    // own handler.
    if (run) {
        connect(action, &QAction::triggered, this, std::move(run));
    }
    return action;
}

// The shared command acts on the front window; a window's own item, on its window.
QAction* LibraryCommands::makeWindowAction(const QString& name, const QString& text,
                                           const QKeySequence& shortcut, WindowOperation run) {
    // Kept in windowOperations_ so itemFor can run the same operation on the window whose menu
    // holds the item.
    QAction* action = makeAction(name, text, shortcut, {});
    connect(action, &QAction::triggered, this, [this, run](bool checked) {
        // With no window in front the command does nothing; refreshWindowItems also keeps it
        // disabled then.
        if (DocumentWindow* window = documents_.activeWindow()) {
            run(*window, checked);
        }
    });
    windowOperations_.insert(action, std::move(run));
    return action;
}

void LibraryCommands::makeToggle(const QString& key, const QString& text, bool defaultValue) {
    // The key doubles as the object name, so equip and other lookups by name find the toggle.
    QAction* action = makeAction(key, text, {}, {});
    action->setCheckable(true);
    action->setChecked(SettingsStore::shared().boolValue(key, defaultValue));
    connect(action, &QAction::triggered, this,
            [key](bool on) { SettingsStore::shared().setValue(key, on); });
    // Kept so refreshSetting can re-check the action when its key changes, falling back to the
    // same default.
    settingToggles_.push_back({action, key, defaultValue});
}

void LibraryCommands::makeViewActions() {
    viewModes_ = new QActionGroup(this);
    // Gives Ctrl+1, Ctrl+2, Ctrl+3 in the order of allCases, so there can be at most three view
    // modes.
    const std::array keys{Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (std::size_t index = 0; index < allCases<ViewMode>().size(); ++index) {
        // Named copies: clang 14 cannot capture structured bindings in lambdas.
        const ViewMode mode = allCases<ViewMode>()[index].first;
        const char* stored = allCases<ViewMode>()[index].second;
        QAction* action = makeWindowAction(QStringLiteral("view.%1").arg(QLatin1StringView(stored)),
                                           title(mode), QKeySequence(Qt::CTRL | keys[index]),
                                           [mode](DocumentWindow& window, bool) {
                                               if (const auto context = contextOf(&window)) {
                                                   context->viewMode.set(mode);
                                               }
                                           });
        // The stored text in data is what refreshWindowItems compares against the window's mode to
        // choose the checked item.
        action->setData(storedText(mode));
        action->setCheckable(true);
        // The group is exclusive, so checking one mode unchecks the others among the shared
        // commands.
        viewModes_->addAction(action);
    }
}

// Titles without their symbols: in a menu an item's icon takes the place of its check mark,
// and the chosen style would show as no more than a faint frame around its icon.
void LibraryCommands::makeChartStyleActions() {
    chartStyles_ = new QActionGroup(this);
    for (const auto& entry : allCases<ChartStyle>()) {
        const ChartStyle style = entry.first;
        const char* stored = entry.second;
        // A plain command, not a window one: the style is an application setting, so its items
        // mirror the shared command in every window.
        QAction* action =
            makeAction(QStringLiteral("chartStyle.%1").arg(QLatin1StringView(stored)), title(style),
                       {}, [style] { SettingsStore::shared().setChoice(style); });
        action->setData(storedText(style));
        action->setCheckable(true);
        action->setChecked(SettingsStore::shared().choice<ChartStyle>() == style);
        chartStyles_->addAction(action);
    }
}

// The window's own items show its state from the start, and again for each content it is given
// (a revert gives it a new one).
void LibraryCommands::populate(DocumentWindow& window) {
    // Shared by the lambdas below and by each own item's trigger handler, so the map lives as long
    // as any of them.
    const auto items = std::make_shared<WindowItems>(WindowItems{&window, {}});
    QMenuBar* bar = window.menuBar();
    fillFileMenu(bar->addMenu(tr("&File")), items);
    fillEditMenu(bar->addMenu(tr("&Edit")), items);
    fillViewMenu(bar->addMenu(tr("&View")), items);
    fillHelpMenu(bar->addMenu(tr("&Help")));
    const Items item = lookup(items);
    const auto bind = [this, &window, item] {
        // A window whose document is still being read has nothing to watch yet.
        if (window.content()) {
            watch(&window, item, window.content());
        }
        refreshAll(&window, item);
    };
    // Uses the menu bar as context, so the connection ends with the window's menus.
    connect(&window, &DocumentWindow::contentChanged, bar, bind);
    bind();
}

// A screen reader keeps one accessible item per action, tied to the first menu that holds it,
// so no action may sit in two windows: each window has items of its own, gone with the command.
QAction* LibraryCommands::itemFor(QAction* command, QObject* owner,
                                  const std::shared_ptr<WindowItems>& items) {
    // Owned by the menu or widget it is added to; the connection below also deletes it if the
    // command goes first.
    auto* item = new QAction(owner);
    item->setObjectName(command->objectName());
    connect(command, &QObject::destroyed, item, [item] { delete item; });
    const auto operation = windowOperations_.constFind(command);
    // Shared branch: no window given, or a command that needs none, such as New, a toggle or a
    // chart style.
    if (!items || operation == windowOperations_.cend()) {
        follow(item, command);
        // Any change of the command, including a refresh of the front window or a setting, is
        // copied to the item at once.
        connect(command, &QAction::changed, item, [item, command] { follow(item, command); });
        // QPointer, because running the command may delete the item before the handler returns.
        connect(item, &QAction::triggered, command, [item = QPointer(item), command] {
            command->trigger();
            // Choosing the checked item of a picker leaves the command as it was, not the item.
            if (item) {
                follow(item, command);
            }
        });
        return item;
    }
    // Own branch: only the look and first text are taken from the command. The check, enabling and
    // export text come from refreshAll with this window's lookup, so the front window's state
    // never shows here.
    followLook(item, command);
    item->setText(command->text());
    connect(command, &QAction::changed, item, [item, command] { followLook(item, command); });
    items->own.insert(command, item);
    connect(item, &QAction::triggered, this,
            [this, run = *operation, window = items->window, items](bool checked) {
                run(*window, checked);
                // Choosing the checked item of a picker changes nothing to tell the item.
                refreshAll(window, lookup(items));
            });
    return item;
}

void LibraryCommands::addItems(QWidget* widget, const QList<QAction*>& commands,
                               const std::shared_ptr<WindowItems>& items) {
    for (QAction* command : commands) {
        widget->addAction(itemFor(command, widget, items));
    }
}

// One of several: the menu marks the chosen item as it marks a choice, with its radio mark.
void LibraryCommands::addChoiceItems(QMenu* menu, const QList<QAction*>& commands,
                                     const std::shared_ptr<WindowItems>& items) {
    // A new exclusive group per menu, owned by it, so this window's items mark only one choice.
    auto* choice = new QActionGroup(menu);
    for (QAction* command : commands) {
        QAction* item = itemFor(command, menu, items);
        choice->addAction(item);
        menu->addAction(item);
    }
}

void LibraryCommands::fillFileMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items) {
    // No `items`: New and Open need no window and mirror their commands.
    addItems(menu, {newDocument_, open_});
    QMenu* recent = menu->addMenu(tr("Open Recent"));
    // Refilled on each opening as well as on changes, so the list is current when shown.
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    // A window shows while its document is read, which puts the document on the list only then.
    connect(&SettingsStore::shared(), &SettingsStore::changed, recent,
            [this, recent](const QString& key) {
                if (key == QLatin1StringView(RecentDocuments::settingsKey)) {
                    fillRecentMenu(recent);
                }
            });
    fillRecentMenu(recent);
    menu->addSeparator();
    // Window commands: these items act on this window and show its state.
    addItems(menu, {close_, chooseLibrary_, rescan_}, items);
    menu->addSeparator();
    addItems(menu, {save_, saveAs_, revert_}, items);
    menu->addSeparator();
    addItems(menu, {exportCSV_, exportJSON_}, items);
    menu->addSeparator();
    addItems(menu, {quit_});
}

void LibraryCommands::fillRecentMenu(QMenu* menu) {
    // Drops the earlier path items, which the menu owns, before adding the current list.
    menu->clear();
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        // The item shows the file name; the tooltip keeps the full path, since names can repeat
        // across folders.
        QAction* item = menu->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        connect(item, &QAction::triggered, &documents_,
                [this, path] { documents_.openDocument(path); });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(tr("Clear Menu"), this, [] { RecentDocuments::clear(); });
    // Disabled when the list is empty, leaving the menu with only a separator and this item.
    clear->setEnabled(!paths.isEmpty());
}

void LibraryCommands::fillEditMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items) {
    // Each window has its own undo stack, so its undo and redo items are not shared commands and
    // need no itemFor.
    QUndoStack* stack = items->window->undoStack();
    QAction* undo = stack->createUndoAction(menu);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = stack->createRedoAction(menu);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu->addActions({undo, redo});
    menu->addSeparator();
    addItems(menu, {copy_}, items);
    menu->addSeparator();
    addItems(menu, {settings_});
}

void LibraryCommands::fillViewMenu(QMenu* menu, const std::shared_ptr<WindowItems>& items) {
    addChoiceItems(menu, viewModes_->actions(), items);
    menu->addSeparator();
    // Chart styles are not window operations, so although `items` is passed, itemFor gives them
    // mirror items of the shared commands.
    addChoiceItems(menu->addMenu(tr("Chart Style")), chartStyles_->actions(), items);
    menu->addSeparator();
    // The toolbar's own toggle, which already tracks that window's toolbar.
    QAction* toolBar = items->window->toolBar()->toggleViewAction();
    toolBar->setText(tr("Show Toolbar"));
    menu->addAction(toolBar);
    menu->addSeparator();
    // Assumes at least one toggle; the constructor makes four.
    addItems(menu, {settingToggles_.front().action});
    menu->addSeparator();
    for (std::size_t index = 1; index < settingToggles_.size(); ++index) {
        addItems(menu, {settingToggles_[index].action});
    }
    menu->addSeparator();
    addItems(menu, {showInspector_}, items);
}

// About comes right before the update check, as the update library expects.
void LibraryCommands::fillHelpMenu(QMenu* menu) {
    addItems(menu, {help_});
    menu->addSeparator();
    addItems(menu, {about_});
    // Picking the check for updates shows where its result appears, then gives the settings window
    // its keys.
    brisolde::UpdateCommands::install(menu, nullptr, [this] {
        showUpdateResult_();
        equip(SettingsWindowController::shared().window());
    });
}

// The help and settings windows have no menu bar: the commands that make sense there answer
// their keys all the same, and Ctrl+W or Escape closes the window. Two items with one key in a
// window would leave the key to neither, so each is added once.
void LibraryCommands::equip(QWidget* window) {
    // Items carry their command's object name, so finding New's marks the whole set as added, and
    // repeated Help or Settings presses add nothing.
    if (!window->findChild<QAction*>(newDocument_->objectName(), Qt::FindDirectChildrenOnly)) {
        addItems(window, {newDocument_, open_, help_, settings_, quit_});
    }
    const QString closeName = QStringLiteral("closeWindow");
    if (!window->findChild<QAction*>(closeName, Qt::FindDirectChildrenOnly)) {
        auto* close = new QAction(tr("Close"), window);
        close->setObjectName(closeName);
        // Escape closes these windows as well, since they have no menu bar with a Close item.
        close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
        connect(close, &QAction::triggered, window, &QWidget::close);
        window->addAction(close);
    }
}

void LibraryCommands::showSettings() {
    SettingsWindowController::shared().show();
}

QList<QMetaObject::Connection> LibraryCommands::watch(DocumentWindow* window, const Items& item,
                                                      QObject* context) {
    // Assumes the window has a state; callers reach this only for windows with content or the
    // front window.
    WindowState* state = window->state();
    LibraryModel* model = state->library().get();
    const auto windowItems = [this, window, item] { refreshWindowItems(window, item); };
    const auto exportItems = [this, window, item] { refreshExportItems(window, item); };
    const auto copyItem = [this, window, item] { refreshCopyItem(window, item); };
    // The returned connections let followActiveWindow drop the front window's watches when the
    // front changes.
    return {
        connect(state, &WindowState::viewModeChanged, context,
                [windowItems, exportItems, copyItem] {
                    windowItems();
                    exportItems();
                    copyItem();
                }),
        connect(state, &WindowState::showInspectorChanged, context, windowItems),
        connect(state, &WindowState::selectedLensChanged, context, copyItem),
        connect(state, &WindowState::selectedFamilyChanged, context, copyItem),
        connect(state, &WindowState::selectedYearChanged, context, copyItem),
        connect(state, &WindowState::selectedCameraChanged, context, copyItem),
        // The counting options change the rows, and with them what is selected.
        connect(&SettingsStore::shared(), &SettingsStore::changed, context, copyItem),
        connect(model, &LibraryModel::rootURLChanged, context, windowItems),
        connect(model, &LibraryModel::progressChanged, context, windowItems),
        connect(model, &LibraryModel::fileChanged, context,
                [exportItems, copyItem] {
                    exportItems();
                    copyItem();
                }),
        connect(window, &DocumentWindow::editedChanged, context, windowItems),
        connect(window, &DocumentWindow::pathChanged, context, windowItems),
        connect(window, &DocumentWindow::busyChanged, context, windowItems),
    };
}

void LibraryCommands::followActiveWindow() {
    // The front window's watches use `this` as context and outlive a switch, so they are cut here
    // by hand.
    for (const QMetaObject::Connection& connection : activeConnections_) {
        disconnect(connection);
    }
    activeConnections_.clear();
    DocumentWindow* window = documents_.activeWindow();
    if (window) {
        activeConnections_ = watch(window, itself, this);
    }
    // Also runs with no window, which disables the window commands and checks the default view
    // mode.
    refreshAll(window, itself);
}

void LibraryCommands::refreshAll(DocumentWindow* window, const Items& item) {
    refreshWindowItems(window, item);
    refreshExportItems(window, item);
    refreshCopyItem(window, item);
}

void LibraryCommands::refreshWindowItems(DocumentWindow* document, const Items& item) {
    const std::optional<WindowContext> window = contextOf(document);
    for (QAction* action : {close_, chooseLibrary_}) {
        // Close and Choose Library need only a window with state.
        item(action)->setEnabled(window.has_value());
    }
    // One save of a document at a time.
    for (QAction* action : {save_, saveAs_}) {
        item(action)->setEnabled(window.has_value() && !(document && document->isBusy()));
    }
    item(revert_)->setEnabled(document && document->canRevert());
    // Rescan needs a chosen library root, and only while progress() reports no scan under way.
    item(rescan_)->setEnabled(window && !window->model->rootURL().isEmpty() &&
                              !window->model->progress());
    // With no window, the default mode is checked though disabled, so the picker never shows no
    // choice.
    const ViewMode mode = window ? window->viewMode.get() : StoredChoice<ViewMode>::defaultCase;
    for (QAction* action : viewModes_->actions()) {
        item(action)->setEnabled(window.has_value());
        item(action)->setChecked(action->data().toString() == storedText(mode));
    }
    item(showInspector_)->setEnabled(window.has_value());
    item(showInspector_)->setChecked(window && window->showInspector.get());
}

void LibraryCommands::refreshExportItems(DocumentWindow* document, const Items& item) {
    const std::optional<WindowContext> window = contextOf(document);
    const std::optional<ExportContext> context =
        window ? std::optional(document->state()->exportContext()) : std::nullopt;
    const QString viewTitle = context ? context->title : QString();
    // The text names the current view, and is empty of it when there is no window.
    item(exportCSV_)->setText(tr("Export %1 as CSV…").arg(viewTitle));
    item(exportJSON_)->setText(tr("Export %1 as JSON…").arg(viewTitle));
    // The JSON item follows the CSV item: an export of no records has nothing to say.
    const bool exportable = context && window && !window->model->file().records.empty();
    item(exportCSV_)->setEnabled(exportable);
    item(exportJSON_)->setEnabled(exportable);
}

void LibraryCommands::refreshCopyItem(DocumentWindow* window, const Items& item) {
    // Needs a content that reports something to copy; a window still being read has no content.
    item(copy_)->setEnabled(window && window->content() && window->content()->canCopy());
}

void LibraryCommands::refreshSetting(const QString& key) {
    for (const SettingToggle& toggle : settingToggles_) {
        // Only the shared toggle commands are set here; their items copy the new check through
        // their changed connection.
        if (toggle.key == key) {
            toggle.action->setChecked(SettingsStore::shared().boolValue(key, toggle.defaultValue));
        }
    }
    // A change of chart style re-checks the style whose stored text matches the new choice.
    if (key == chartStyleKey) {
        const QString current = storedText(SettingsStore::shared().choice<ChartStyle>());
        for (QAction* action : chartStyles_->actions()) {
            action->setChecked(action->data().toString() == current);
        }
    }
}

} // namespace kestrana
