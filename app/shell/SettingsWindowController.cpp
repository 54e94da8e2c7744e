#include "SettingsWindowController.h"

#include "SettingsView.h"
#include "SymbolIcon.h"

#include <QAction>
#include <QActionGroup>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QScreen>
#include <QShortcut>
#include <QToolBar>
#include <QVariantAnimation>
#include <algorithm>

namespace kestrana {

namespace {

constexpr int resizeMilliseconds = 200;

QString symbolOf(SettingsTab tab) {
    return tab == SettingsTab::general ? QStringLiteral("gearshape") : QStringLiteral("chart.pie");
}

void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}

} // namespace

SettingsWindowController& SettingsWindowController::shared() {
    static auto* controller = new SettingsWindowController; // lives for the whole run
    return *controller;
}

SettingsWindowController::SettingsWindowController(QObject* parent)
    : QObject(parent),
      // A dialog of title and close only: nothing to minimise, and it cannot grow.
      window_(new QMainWindow(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                           Qt::WindowCloseButtonHint)) {
    window_->setWindowTitle(tr("Kestrana Settings"));
    makeToolBar();
    makeTabKeys();
    view_ = new SettingsView(&selection_);
    window_->setCentralWidget(view_);
    connect(view_, &SettingsView::tabHeightChanged, this,
            [this] { setContentHeight(view_->heightOf(selection_.tab()), false); });
    // The window always takes the size of its toolbar and content: the user cannot resize it.
    window_->layout()->setSizeConstraint(QLayout::SetFixedSize);
    setContentHeight(view_->heightOf(selection_.tab()), false);
    window_->layout()->activate();
    centreOnScreen(window_);
}

SettingsWindowController::~SettingsWindowController() {
    delete window_;
}

QStringList SettingsWindowController::itemIdentifiers() {
    QStringList identifiers;
    for (const SettingsTab tab : allSettingsTabs) {
        identifiers << identifier(tab);
    }
    return identifiers;
}

QAction* SettingsWindowController::itemAction(SettingsTab tab) const {
    return toolBar_->findChild<QAction*>(identifier(tab));
}

int SettingsWindowController::contentHeight() const {
    return view_->height();
}

void SettingsWindowController::show() {
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void SettingsWindowController::showUpdateSettings() {
    select(SettingsTab::general, window_->isVisible());
    show();
}

void SettingsWindowController::select(SettingsTab tab, bool animate) {
    itemAction(tab)->setChecked(true);
    selection_.setTab(tab);
    setContentHeight(view_->heightOf(tab), animate);
}

void SettingsWindowController::makeToolBar() {
    toolBar_ = window_->addToolBar(QString());
    toolBar_->setObjectName(QStringLiteral("SettingsToolbar"));
    toolBar_->setMovable(false);
    toolBar_->setFloatable(false);
    toolBar_->toggleViewAction()->setVisible(false);
    toolBar_->setContextMenuPolicy(Qt::PreventContextMenu);
    toolBar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    auto* tabs = new QActionGroup(toolBar_);
    for (const SettingsTab tab : allSettingsTabs) {
        QAction* item = toolBar_->addAction(symbolIcon(symbolOf(tab)), title(tab));
        item->setObjectName(identifier(tab));
        item->setCheckable(true);
        // Toolbar buttons take no focus of their own; these are the window's tabs.
        toolBar_->widgetForAction(item)->setFocusPolicy(Qt::TabFocus);
        item->setChecked(tab == selection_.tab());
        tabs->addAction(item);
        // Checked, not only triggered: a screen reader's toggle checks the item without a click.
        connect(item, &QAction::toggled, this, [this, tab](bool checked) {
            if (checked) {
                select(tab, true);
            }
        });
    }
}

// The keys that turn the tabs of a window on this platform, both ways round.
void SettingsWindowController::makeTabKeys() {
    const auto turn = [this](int step) {
        const auto& tabs = allSettingsTabs;
        const auto current = std::find(std::begin(tabs), std::end(tabs), selection_.tab());
        const auto index = (current - std::begin(tabs) + step + std::size(tabs)) % std::size(tabs);
        select(tabs[index], true);
    };
    for (const auto& [keys, step] : {std::pair{QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
                                     {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
                                     {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
                                     {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1}}) {
        auto* shortcut = new QShortcut(keys, window_);
        connect(shortcut, &QShortcut::activated, this, [turn, step = step] { turn(step); });
    }
}

// The window's size follows its content (fixed-size layout), and a window that grows or
// shrinks keeps its top-left corner, so the top edge stays where it was.
void SettingsWindowController::setContentHeight(int height, bool animate) {
    if (resizing_) {
        resizing_->stop();
        resizing_->deleteLater();
        resizing_ = nullptr;
    }
    if (!animate || view_->height() == height) {
        view_->setFixedHeight(height);
        window_->layout()->activate();
        return;
    }
    resizing_ = new QVariantAnimation(this);
    resizing_->setDuration(resizeMilliseconds);
    resizing_->setStartValue(view_->height());
    resizing_->setEndValue(height);
    connect(resizing_, &QVariantAnimation::valueChanged, view_, [this](const QVariant& value) {
        view_->setFixedHeight(value.toInt());
        window_->layout()->activate();
    });
    resizing_->start();
}

} // namespace kestrana
