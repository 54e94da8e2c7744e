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

const QString chartStyleKey = QLatin1StringView(StoredChoice<ChartStyle>::key);

void follow(QAction* item, const QAction* command) {
    item->setText(command->text());
    // Icons have no equality; the same icon keeps its key.
    if (item->icon().cacheKey() != command->icon().cacheKey()) {
        item->setIcon(command->icon());
    }
    item->setIconVisibleInMenu(command->isIconVisibleInMenu());
    item->setToolTip(command->toolTip());
    item->setShortcuts(command->shortcuts());
    item->setMenuRole(command->menuRole());
    item->setData(command->data());
    item->setCheckable(command->isCheckable());
    item->setChecked(command->isChecked());
    item->setEnabled(command->isEnabled());
    item->setVisible(command->isVisible());
}

// A window's own item for `command`, owned by `owner` and gone with the command: it shows the
// command's state and runs it. A screen reader keeps one accessible item per action, tied to
// the first menu that holds it, so no action may sit in two windows.
QAction* windowItem(QAction* command, QObject* owner) {
    auto* item = new QAction(owner);
    item->setObjectName(command->objectName());
    follow(item, command);
    QObject::connect(command, &QAction::changed, item, [item, command] { follow(item, command); });
    QObject::connect(command, &QObject::destroyed, item, [item] { delete item; });
    QObject::connect(item, &QAction::triggered, command, [item = QPointer(item), command] {
        command->trigger();
        // Choosing the checked item of a picker leaves the command as it was, not the item.
        if (item) {
            follow(item, command);
        }
    });
    return item;
}

void addWindowItems(QWidget* widget, const QList<QAction*>& commands) {
    for (QAction* command : commands) {
        widget->addAction(windowItem(command, widget));
    }
}

// One of several: the menu marks the chosen item as it marks a choice, with its radio mark.
void addChoiceItems(QMenu* menu, const QList<QAction*>& commands) {
    auto* choice = new QActionGroup(menu);
    for (QAction* command : commands) {
        QAction* item = windowItem(command, menu);
        choice->addAction(item);
        menu->addAction(item);
    }
}

} // namespace

// The document shortcuts are spelled out: the platform's standard keys differ from desktop to
// desktop (Close is Ctrl+F4 on some), and these are the ones the help pages name.
LibraryCommands::LibraryCommands(DocumentController& documents, ShowUpdateResult showUpdateResult,
                                 QObject* parent)
    : QObject(parent), documents_(documents), showUpdateResult_(std::move(showUpdateResult)) {
    newDocument_ =
        makeAction(QStringLiteral("newDocument"), tr("New"), QKeySequence(Qt::CTRL | Qt::Key_N),
                   [this] { documents_.newDocument(); });
    open_ = makeAction(QStringLiteral("open"), tr("Open…"), QKeySequence(Qt::CTRL | Qt::Key_O),
                       [this] { documents_.openWithPanel(); });
    close_ = makeAction(QStringLiteral("close"), tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W),
                        [this] { withWindow(&DocumentWindow::close); });
    save_ = makeAction(QStringLiteral("save"), tr("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
                       [this] { withWindow(&DocumentWindow::save); });
    saveAs_ = makeAction(QStringLiteral("saveAs"), tr("Save As…"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
                         [this] { withWindow(&DocumentWindow::saveAs); });
    revert_ = makeAction(QStringLiteral("revert"), tr("Revert"), {},
                         [this] { withWindow(&DocumentWindow::revert); });
    quit_ = makeAction(QStringLiteral("quit"), tr("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
                       [this] { documents_.quit(); });
    quit_->setMenuRole(QAction::QuitRole);

    chooseLibrary_ = makeAction(QStringLiteral("chooseLibrary"), tr("Choose Library…"),
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O),
                                [this] { withModel(&LibraryModel::chooseLibrary); });
    rescan_ = makeAction(QStringLiteral("rescan"), tr("Rescan"), QKeySequence(Qt::CTRL | Qt::Key_R),
                         [this] { withModel(&LibraryModel::rescan); });
    exportCSV_ =
        makeAction(QStringLiteral("exportCSV"), {}, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
                   [this] { exportView(false); });
    exportJSON_ = makeAction(QStringLiteral("exportJSON"), {},
                             QKeySequence(Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_E),
                             [this] { exportView(true); });

    copy_ =
        makeAction(QStringLiteral("copy"), tr("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), [this] {
            if (DocumentWindow* window = documents_.activeWindow()) {
                window->content()->copySelection();
            }
        });

    makeViewActions();
    makeChartStyleActions();
    makeToggle(QStringLiteral("groupCamerasByVendor"), tr("Group Cameras by Vendor"), false);
    makeToggle(QStringLiteral("includeFront"), tr("Show Front Cameras"), true);
    makeToggle(QStringLiteral("includeVideos"), tr("Show Videos"), true);
    makeToggle(QStringLiteral("normalizeApple"), tr("Group iPhone Lenses"), true);
    showInspector_ = makeAction(QStringLiteral("showInspector"), tr("Show Inspector"),
                                QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_I), [this] {
                                    if (const auto window = documents_.focusedWindow().window()) {
                                        window->showInspector.set(showInspector_->isChecked());
                                    }
                                });
    showInspector_->setCheckable(true);

    // Help also answers F1, the key this platform's users reach for.
    help_ = makeAction(QStringLiteral("help"), tr("Kestrana Help"),
                       QKeySequence(Qt::CTRL | Qt::Key_Question),
                       [this] { equip(HelpWindow::showWindow()); });
    help_->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Question), QKeySequence::HelpContents});
    settings_ = makeAction(QStringLiteral("settings"), tr("Settings…"),
                           QKeySequence(Qt::CTRL | Qt::Key_Comma), [this] {
                               showSettings();
                               equip(SettingsWindowController::shared().window());
                           });
    settings_->setMenuRole(QAction::PreferencesRole);
    about_ = makeAction(QStringLiteral("about"), tr("About Kestrana"), {},
                        [this] { showAboutBox(documents_.activeWindow()); });
    about_->setMenuRole(QAction::AboutRole);

    connect(&SettingsStore::shared(), &SettingsStore::changed, this,
            &LibraryCommands::refreshSetting);
    connect(&documents_, &DocumentController::windowAdded, this,
            [this](DocumentWindow* window) { populate(*window); });
    connect(&documents_, &DocumentController::activeWindowChanged, this,
            &LibraryCommands::followActiveWindow);
    followActiveWindow();
}

QAction* LibraryCommands::makeAction(const QString& name, const QString& text,
                                     const QKeySequence& shortcut, std::function<void()> run) {
    auto* action = new QAction(text, this);
    action->setObjectName(name);
    action->setShortcut(shortcut);
    if (run) {
        connect(action, &QAction::triggered, this, std::move(run));
    }
    return action;
}

void LibraryCommands::makeToggle(const QString& key, const QString& text, bool defaultValue) {
    QAction* action = makeAction(key, text, {}, {});
    action->setCheckable(true);
    action->setChecked(SettingsStore::shared().boolValue(key, defaultValue));
    connect(action, &QAction::triggered, this,
            [key](bool on) { SettingsStore::shared().setValue(key, on); });
    settingToggles_.push_back({action, key, defaultValue});
}

void LibraryCommands::makeViewActions() {
    viewModes_ = new QActionGroup(this);
    const std::array keys{Qt::Key_1, Qt::Key_2, Qt::Key_3};
    for (std::size_t index = 0; index < allCases<ViewMode>().size(); ++index) {
        // Named copies: clang 14 cannot capture structured bindings in lambdas.
        const ViewMode mode = allCases<ViewMode>()[index].first;
        const char* stored = allCases<ViewMode>()[index].second;
        QAction* action =
            makeAction(QStringLiteral("view.%1").arg(QLatin1StringView(stored)), title(mode),
                       QKeySequence(Qt::CTRL | keys[index]), [this, mode] {
                           if (const auto window = documents_.focusedWindow().window()) {
                               window->viewMode.set(mode);
                           }
                       });
        action->setData(storedText(mode));
        action->setCheckable(true);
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
        QAction* action =
            makeAction(QStringLiteral("chartStyle.%1").arg(QLatin1StringView(stored)), title(style),
                       {}, [style] { SettingsStore::shared().setChoice(style); });
        action->setData(storedText(style));
        action->setCheckable(true);
        action->setChecked(SettingsStore::shared().choice<ChartStyle>() == style);
        chartStyles_->addAction(action);
    }
}

void LibraryCommands::populate(DocumentWindow& window) {
    QMenuBar* bar = window.menuBar();
    fillFileMenu(bar->addMenu(tr("&File")));
    fillEditMenu(bar->addMenu(tr("&Edit")), window);
    fillViewMenu(bar->addMenu(tr("&View")), window);
    fillHelpMenu(bar->addMenu(tr("&Help")));
}

void LibraryCommands::fillFileMenu(QMenu* menu) {
    addWindowItems(menu, {newDocument_, open_});
    QMenu* recent = menu->addMenu(tr("Open Recent"));
    connect(recent, &QMenu::aboutToShow, this, [this, recent] { fillRecentMenu(recent); });
    fillRecentMenu(recent);
    menu->addSeparator();
    addWindowItems(menu, {close_, chooseLibrary_, rescan_});
    menu->addSeparator();
    addWindowItems(menu, {save_, saveAs_, revert_});
    menu->addSeparator();
    addWindowItems(menu, {exportCSV_, exportJSON_});
    menu->addSeparator();
    addWindowItems(menu, {quit_});
}

void LibraryCommands::fillRecentMenu(QMenu* menu) {
    menu->clear();
    const QStringList paths = RecentDocuments::paths();
    for (const QString& path : paths) {
        QAction* item = menu->addAction(QFileInfo(path).fileName());
        item->setToolTip(path);
        connect(item, &QAction::triggered, &documents_,
                [this, path] { documents_.openDocument(path); });
    }
    menu->addSeparator();
    QAction* clear = menu->addAction(tr("Clear Menu"), this, [] { RecentDocuments::clear(); });
    clear->setEnabled(!paths.isEmpty());
}

void LibraryCommands::fillEditMenu(QMenu* menu, DocumentWindow& window) {
    QAction* undo = window.undoStack()->createUndoAction(menu);
    undo->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    QAction* redo = window.undoStack()->createRedoAction(menu);
    redo->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
    menu->addActions({undo, redo});
    menu->addSeparator();
    addWindowItems(menu, {copy_});
    menu->addSeparator();
    addWindowItems(menu, {settings_});
}

void LibraryCommands::fillViewMenu(QMenu* menu, DocumentWindow& window) {
    addChoiceItems(menu, viewModes_->actions());
    menu->addSeparator();
    addChoiceItems(menu->addMenu(tr("Chart Style")), chartStyles_->actions());
    menu->addSeparator();
    QAction* toolBar = window.toolBar()->toggleViewAction();
    toolBar->setText(tr("Show Toolbar"));
    menu->addAction(toolBar);
    menu->addSeparator();
    addWindowItems(menu, {settingToggles_.front().action});
    menu->addSeparator();
    for (std::size_t index = 1; index < settingToggles_.size(); ++index) {
        addWindowItems(menu, {settingToggles_[index].action});
    }
    menu->addSeparator();
    addWindowItems(menu, {showInspector_});
}

// About comes right before the update check, as the update library expects.
void LibraryCommands::fillHelpMenu(QMenu* menu) {
    addWindowItems(menu, {help_});
    menu->addSeparator();
    addWindowItems(menu, {about_});
    brisolde::UpdateCommands::install(menu, nullptr, [this] {
        showUpdateResult_();
        equip(SettingsWindowController::shared().window());
    });
}

// The help and settings windows have no menu bar: the commands that make sense there answer
// their keys all the same, and Ctrl+W or Escape closes the window. Two items with one key in a
// window would leave the key to neither, so each is added once.
void LibraryCommands::equip(QWidget* window) {
    if (!window->findChild<QAction*>(newDocument_->objectName(), Qt::FindDirectChildrenOnly)) {
        addWindowItems(window, {newDocument_, open_, help_, settings_, quit_});
    }
    const QString closeName = QStringLiteral("closeWindow");
    if (!window->findChild<QAction*>(closeName, Qt::FindDirectChildrenOnly)) {
        auto* close = new QAction(tr("Close"), window);
        close->setObjectName(closeName);
        close->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
        connect(close, &QAction::triggered, window, &QWidget::close);
        window->addAction(close);
    }
}

void LibraryCommands::withWindow(bool (DocumentWindow::*operation)()) {
    if (DocumentWindow* window = documents_.activeWindow()) {
        (window->*operation)();
    }
}

void LibraryCommands::withModel(void (LibraryModel::*operation)()) {
    if (const auto window = documents_.focusedWindow().window()) {
        (window->model.get()->*operation)();
    }
}

void LibraryCommands::exportView(bool asJSON) {
    const auto context = documents_.focusedWindow().exportContext();
    if (!context) {
        return;
    }
    if (const auto window = documents_.focusedWindow().window()) {
        window->model->exportPayload(context->make(), asJSON);
    }
}

void LibraryCommands::showSettings() {
    SettingsWindowController::shared().show();
}

void LibraryCommands::followActiveWindow() {
    for (const QMetaObject::Connection& connection : activeConnections_) {
        disconnect(connection);
    }
    activeConnections_.clear();
    if (DocumentWindow* window = documents_.activeWindow()) {
        WindowState* state = window->state();
        LibraryModel* model = state->library().get();
        activeConnections_ = {
            connect(state, &WindowState::viewModeChanged, this,
                    [this] {
                        refreshWindowItems();
                        refreshExportItems();
                        refreshCopyItem();
                    }),
            connect(state, &WindowState::showInspectorChanged, this,
                    &LibraryCommands::refreshWindowItems),
            connect(state, &WindowState::selectedLensChanged, this,
                    &LibraryCommands::refreshCopyItem),
            connect(state, &WindowState::selectedFamilyChanged, this,
                    &LibraryCommands::refreshCopyItem),
            connect(state, &WindowState::selectedYearChanged, this,
                    &LibraryCommands::refreshCopyItem),
            connect(state, &WindowState::selectedCameraChanged, this,
                    &LibraryCommands::refreshCopyItem),
            connect(model, &LibraryModel::rootURLChanged, this,
                    &LibraryCommands::refreshWindowItems),
            connect(model, &LibraryModel::progressChanged, this,
                    &LibraryCommands::refreshWindowItems),
            connect(model, &LibraryModel::fileChanged, this,
                    [this] {
                        refreshExportItems();
                        refreshCopyItem();
                    }),
            connect(window, &DocumentWindow::editedChanged, this,
                    &LibraryCommands::refreshWindowItems),
            connect(window, &DocumentWindow::pathChanged, this,
                    &LibraryCommands::refreshWindowItems),
            connect(window, &DocumentWindow::busyChanged, this,
                    &LibraryCommands::refreshWindowItems),
        };
    }
    refreshWindowItems();
    refreshExportItems();
    refreshCopyItem();
}

void LibraryCommands::refreshWindowItems() {
    const std::optional<WindowContext> window = documents_.focusedWindow().window();
    const DocumentWindow* document = documents_.activeWindow();
    for (QAction* action : {close_, chooseLibrary_}) {
        action->setEnabled(window.has_value());
    }
    // One save of a document at a time.
    for (QAction* action : {save_, saveAs_}) {
        action->setEnabled(window.has_value() && !(document && document->isBusy()));
    }
    revert_->setEnabled(document && document->canRevert());
    rescan_->setEnabled(window && !window->model->rootURL().isEmpty() &&
                        !window->model->progress());
    const ViewMode mode = window ? window->viewMode.get() : StoredChoice<ViewMode>::defaultCase;
    viewModes_->setEnabled(window.has_value());
    for (QAction* action : viewModes_->actions()) {
        action->setChecked(action->data().toString() == storedText(mode));
    }
    showInspector_->setEnabled(window.has_value());
    showInspector_->setChecked(window && window->showInspector.get());
}

void LibraryCommands::refreshExportItems() {
    const std::optional<ExportContext> context = documents_.focusedWindow().exportContext();
    const std::optional<WindowContext> window = documents_.focusedWindow().window();
    const QString viewTitle = context ? context->title : QString();
    exportCSV_->setText(tr("Export %1 as CSV…").arg(viewTitle));
    exportJSON_->setText(tr("Export %1 as JSON…").arg(viewTitle));
    // The JSON item follows the CSV item: an export of no records has nothing to say.
    const bool exportable = context && window && !window->model->file().records.empty();
    exportCSV_->setEnabled(exportable);
    exportJSON_->setEnabled(exportable);
}

void LibraryCommands::refreshCopyItem() {
    const DocumentWindow* window = documents_.activeWindow();
    copy_->setEnabled(window && window->content() && window->content()->canCopy());
}

void LibraryCommands::refreshSetting(const QString& key) {
    // The counting options change the rows, and with them what is selected.
    refreshCopyItem();
    for (const SettingToggle& toggle : settingToggles_) {
        if (toggle.key == key) {
            toggle.action->setChecked(SettingsStore::shared().boolValue(key, toggle.defaultValue));
        }
    }
    if (key == chartStyleKey) {
        const QString current = storedText(SettingsStore::shared().choice<ChartStyle>());
        for (QAction* action : chartStyles_->actions()) {
            action->setChecked(action->data().toString() == current);
        }
    }
}

} // namespace kestrana
