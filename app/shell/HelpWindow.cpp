#include "HelpWindow.h"

#include "HelpController.h"
#include "HelpPageAccessible.h"
#include "HelpSection.h"
#include "PlaceholderView.h"
#include "SymbolIcon.h"

#include <QAction>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPointer>
#include <QScreen>
#include <QWindow>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>
#include <QTreeWidget>

namespace kestrana {

namespace {

constexpr int slugRole = Qt::UserRole;
constexpr int sidebarMinimumWidth = 200;
constexpr int sidebarIdealWidth = 230;
constexpr int sidebarMaximumWidth = 320;
constexpr int rowHeight = 24;
constexpr int sectionHeight = 30;

QPointer<HelpWindow>& openWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

bool isSectionHeader(const QModelIndex& index) {
    return index.isValid() && index.data(slugRole).isNull();
}

// The list of pages: the keys move from page to page, over the section headers.
class PageList final : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        const QModelIndex target = QTreeWidget::moveCursor(action, modifiers);
        if (!isSectionHeader(target)) {
            return target;
        }
        // On, in the direction the key moved, else back: Home lands on the first header.
        const bool down = !currentIndex().isValid() ||
                          visualRect(target).top() > visualRect(currentIndex()).top();
        const QModelIndex onward = down ? indexBelow(target) : indexAbove(target);
        const QModelIndex back = down ? indexAbove(target) : indexBelow(target);
        if (onward.isValid() && !isSectionHeader(onward)) {
            return onward;
        }
        return back.isValid() && !isSectionHeader(back) ? back : currentIndex();
    }
};

QTreeWidgetItem* sectionItem(const HelpSection& section) {
    auto* item = new QTreeWidgetItem({section.title});
    item->setSizeHint(0, QSize(0, sectionHeight));
    item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignBottom);
    item->setFlags(Qt::ItemIsEnabled);
    QFont font = item->font(0);
    font.setBold(true);
    item->setFont(0, font);
    for (const HelpPage& page : section.pages) {
        auto* row = new QTreeWidgetItem(item, {page.title});
        row->setData(0, slugRole, page.slug);
        row->setSizeHint(0, QSize(0, rowHeight));
    }
    return item;
}

// Centred on the screen of the window in front, and no larger than that screen leaves room for,
// its frame (taken to be like that window's) included: left to itself, a window manager may
// open a window this size partly below the bottom of the screen.
void placeOnScreen(QWidget* window) {
    const QWindow* front = QGuiApplication::focusWindow();
    const QScreen* screen = front ? front->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return;
    }
    const QMargins frame = front ? front->frameMargins() : QMargins();
    const QRect room = screen->availableGeometry().marginsRemoved(frame);
    window->resize(window->size().boundedTo(room.size()).expandedTo(window->minimumSize()));
    QRect placed(QPoint(), window->size());
    placed.moveCenter(room.center());
    window->move(placed.topLeft() - QPoint(frame.left(), frame.top()));
}

} // namespace

HelpWindow::HelpWindow(HelpController* controller, QWidget* parent)
    : QMainWindow(parent), controller_(controller ? controller : new HelpController(this)) {
    controller_->setParent(this);
    HelpPageAccessible::install();
    setWindowTitle(tr("Kestrana Help"));
    setMinimumSize(760, 480);
    resize(1040, 740);

    auto* splitter = new QSplitter(this);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(makeSidebar());
    splitter->addWidget(makeDetail());
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({sidebarIdealWidth, width() - sidebarIdealWidth});
    setCentralWidget(splitter);
    makeToolBar();

    // The selection, not the current row: a click makes the row current before it selects it.
    connect(sidebar_, &QTreeWidget::itemSelectionChanged, this, &HelpWindow::selectionChanged);
    connect(controller_, &HelpController::currentSlugChanged, this,
            &HelpWindow::currentSlugChanged);
    // Loaded before its row is selected, so selecting it finds the page already shown.
    controller_->load(QStringLiteral("index"));
    select(QStringLiteral("index"));
}

HelpWindow* HelpWindow::showWindow() {
    QPointer<HelpWindow>& window = openWindow();
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
        placeOnScreen(window);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

HelpWindow* HelpWindow::showPage(const QString& slug) {
    HelpWindow* window = showWindow();
    window->select(slug);
    return window;
}

std::optional<QString> HelpWindow::selection() const {
    const QTreeWidgetItem* item = sidebar_->currentItem();
    if (!item || !item->isSelected() || item->data(0, slugRole).isNull()) {
        return std::nullopt;
    }
    return item->data(0, slugRole).toString();
}

void HelpWindow::select(const QString& slug) {
    if (QTreeWidgetItem* item = itemFor(slug)) {
        sidebar_->setCurrentItem(item);
    }
}

QWidget* HelpWindow::makeSidebar() {
    sidebar_ = new PageList(this);
    sidebar_->setHeaderHidden(true);
    sidebar_->setRootIsDecorated(false);
    sidebar_->setItemsExpandable(false);
    sidebar_->setFrameShape(QFrame::NoFrame);
    sidebar_->setMinimumWidth(sidebarMinimumWidth);
    sidebar_->setMaximumWidth(sidebarMaximumWidth);
    sidebar_->setIndentation(16);
    for (const HelpSection& section : HelpSection::all()) {
        sidebar_->addTopLevelItem(sectionItem(section));
    }
    sidebar_->expandAll();
    return sidebar_;
}

QWidget* HelpWindow::makeDetail() {
    if (controller_->isAvailable()) {
        return controller_->browser();
    }
    auto* placeholder =
        new PlaceholderView(QStringLiteral("book.closed"),
                            tr("The manual is missing from this copy of Kestrana"), this);
    placeholder->setDescription(tr("The help pages were not bundled with the app. Reinstalling "
                                   "Kestrana brings them back."));
    return placeholder;
}

void HelpWindow::makeToolBar() {
    auto* toolBar = addToolBar(tr("Navigation"));
    toolBar->setMovable(false);
    toolBar->setFloatable(false);
    toolBar->toggleViewAction()->setEnabled(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);

    previous_ = toolBar->addAction(symbolIcon(QStringLiteral("chevron.backward")), tr("Previous"));
    previous_->setToolTip(tr("Previous page"));
    previous_->setEnabled(controller_->canGoBack());
    connect(previous_, &QAction::triggered, controller_, &HelpController::goBack);
    connect(controller_, &HelpController::canGoBackChanged, this,
            [this] { previous_->setEnabled(controller_->canGoBack()); });

    next_ = toolBar->addAction(symbolIcon(QStringLiteral("chevron.forward")), tr("Next"));
    next_->setToolTip(tr("Next page"));
    next_->setEnabled(controller_->canGoForward());
    connect(next_, &QAction::triggered, controller_, &HelpController::goForward);
    connect(controller_, &HelpController::canGoForwardChanged, this,
            [this] { next_->setEnabled(controller_->canGoForward()); });
}

// Choosing a row loads its page; a row that is already on screen loads nothing. A click on a
// section header selects nothing, and the row of the page on screen stays selected.
void HelpWindow::selectionChanged() {
    const std::optional<QString> slug = selection();
    if (!slug) {
        currentSlugChanged();
    } else if (slug != controller_->currentSlug()) {
        controller_->load(*slug);
    }
}

// Following a link, Previous or Next selects the row of the page it shows.
void HelpWindow::currentSlugChanged() {
    const std::optional<QString> slug = controller_->currentSlug();
    if (slug && slug != selection()) {
        select(*slug);
    }
}

QTreeWidgetItem* HelpWindow::itemFor(const QString& slug) const {
    for (int s = 0; s < sidebar_->topLevelItemCount(); ++s) {
        const QTreeWidgetItem* section = sidebar_->topLevelItem(s);
        for (int p = 0; p < section->childCount(); ++p) {
            if (section->child(p)->data(0, slugRole).toString() == slug) {
                return section->child(p);
            }
        }
    }
    return nullptr;
}

} // namespace kestrana
