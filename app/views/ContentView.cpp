#include "ContentView.h"

#include "CheckedChoice.h"
#include "Divider.h"
#include "FamiliesView.h"
#include "InspectorView.h"
#include "LensTableView.h"
#include "LibraryModel.h"
#include "LocaleFormat.h"
#include "NoticeBanner.h"
#include "PlaceholderView.h"
#include "RedrawTrigger.h"
#include "SegmentHighlighter.h"
#include "SidebarView.h"
#include "StatusBarView.h"
#include "SymbolIcon.h"
#include "UpdateNotice.h"
#include "WindowState.h"
#include "YearsView.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>

namespace kestrana {

namespace {

// The counts of a text's plural forms only need to be told apart, never shown.
int pluralCount(std::int64_t count) {
    return int(std::min<std::int64_t>(count, INT_MAX));
}

std::int64_t lensCount(const tarnvik::Aggregation& aggregation) {
    std::int64_t lenses = 0;
    for (const tarnvik::CameraSummary& camera : aggregation.cameras) {
        lenses += std::int64_t(camera.lenses.size());
    }
    return lenses;
}

// The menu shortcut that a help text names, as this platform writes it.
QString shortcutText(QKeyCombination keys) {
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

// Columns apart by a hairline in the separator colour.
class HairlineHandle final : public QSplitterHandle {
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), Divider::color(palette()));
    }
};

class ColumnSplitter final : public QSplitter {
public:
    using QSplitter::QSplitter;

protected:
    QSplitterHandle* createHandle() override { return new HairlineHandle(orientation(), this); }
};

QWidget* spacer(QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return widget;
}

} // namespace

ContentView::ContentView(std::shared_ptr<LibraryModel> library, QWidget* parent)
    : QWidget(parent), library_(std::move(library)), state_(new WindowState(library_, this)),
      clock_([] { return std::chrono::system_clock::now(); }), sidebar_(new SidebarView(this)),
      inspector_(new InspectorView(this)),
      rescan_(new QAction(symbolIcon(QStringLiteral("arrow.clockwise")), tr("Rescan"), this)),
      showInspector_(
          new QAction(symbolIcon(QStringLiteral("sidebar.trailing")), tr("Inspector"), this)) {
    auto* splitter = new ColumnSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    splitter->setHandleWidth(1);
    splitter->addWidget(sidebar_);
    splitter->addWidget(makeDetail());
    splitter->addWidget(inspector_);
    splitter->setStretchFactor(1, 1);
    inspector_->setVisible(false);
    connect(splitter, &QSplitter::splitterMoved, sidebar_, [this](int, int handle) {
        if (handle == 1) {
            SidebarView::rememberWidth(sidebar_->width());
        }
    });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    rescan_->setToolTip(tr("Scan the library again (%1)").arg(shortcutText(Qt::CTRL | Qt::Key_R)));
    connect(rescan_, &QAction::triggered, library_.get(), &LibraryModel::rescan);
    showInspector_->setCheckable(true);
    showInspector_->setToolTip(
        tr("Show or hide the inspector (%1)").arg(shortcutText(Qt::CTRL | Qt::ALT | Qt::Key_I)));
    connect(showInspector_, &QAction::triggered, state_, &WindowState::setShowInspector);

    connect(sidebar_, &SidebarView::selectionChanged, state_, &WindowState::setSelectedCamera);
    connect(state_, &WindowState::selectedCameraChanged, sidebar_,
            [this] { sidebar_->setSelection(state_->selectedCamera()); });
    sidebar_->setSelection(state_->selectedCamera());

    trigger_ = new RedrawTrigger(
        state_, [this] { redraw(); }, this);
    // Besides what every view reads: what the placeholders, banner and status text read, and
    // the dropped cache of a new scan file, which the file's own signal precedes.
    for (auto signal : {&LibraryModel::rootURLChanged, &LibraryModel::phaseChanged,
                        &LibraryModel::errorMessageChanged, &LibraryModel::sourceNoticeChanged,
                        &LibraryModel::cachedOptionsChanged, &LibraryModel::recountingChanged}) {
        connect(library_.get(), signal, trigger_, &RedrawTrigger::request);
    }
    connect(library_.get(), &LibraryModel::progressChanged, this, &ContentView::progressChanged);
    trigger_->request();
}

// A fast scan counts its files far more often than the window can draw them, so a step of the
// count is drawn once for all the steps of a frame; a scan that starts, learns its number of
// files or ends shows at once.
void ContentView::progressChanged() {
    const std::optional<ScanProgress> progress = library_->progress();
    if (progress && drawnProgress_ && progress->total == drawnProgress_->total) {
        trigger_->requestSoon();
    } else {
        trigger_->request();
    }
}

QWidget* ContentView::makeDetail() {
    auto* detail = new QWidget(this);
    // Narrower, a chart and its table no longer read; the side columns give way first.
    detail->setMinimumWidth(detailMinimumWidth);
    banner_ = new NoticeBanner(detail);
    main_ = new QStackedWidget(detail);
    noLibrary_ =
        new PlaceholderView(QStringLiteral("photo.on.rectangle.angled"), tr("No Library"), main_);
    noLibrary_->setDescription(tr("Choose your Photos library or a folder of photos to count "
                                  "the pictures taken with each camera and lens."));
    connect(noLibrary_->setDefaultAction(tr("Choose Library…")), &QPushButton::clicked,
            library_.get(), &LibraryModel::chooseLibrary);
    scanning_ =
        new PlaceholderView(QStringLiteral("camera.metering.matrix"), tr("Scanning…"), main_);
    unreadable_ = new PlaceholderView(QStringLiteral("exclamationmark.triangle"),
                                      tr("Cannot Read the Library"), main_);
    for (PlaceholderView* placeholder : {noLibrary_, scanning_, unreadable_}) {
        main_->addWidget(placeholder);
    }
    statusBar_ = new StatusBarView(detail);

    auto* layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(banner_);
    layout->addWidget(main_, 1);
    layout->addWidget(new brisolde::UpdateNotice(nullptr, detail));
    layout->addWidget(new Divider(detail));
    layout->addWidget(statusBar_);
    return detail;
}

void ContentView::populateToolBar(QToolBar* toolBar) {
    toolBar->addWidget(spacer(toolBar));
    toolBar->addWidget(makeViewPicker(toolBar));
    toolBar->addWidget(spacer(toolBar));
    toolBar->addAction(rescan_);
    toolBar->addAction(showInspector_);
}

// Three segments, one per view mode, bound to the window's view mode.
QWidget* ContentView::makeViewPicker(QWidget* parent) {
    auto* picker = new QWidget(parent);
    //: Toolbar picker of the main view
    picker->setAccessibleName(tr("View"));
    picker->setToolTip(tr("Lenses (%1), families (%2) or years (%3)")
                           .arg(shortcutText(Qt::CTRL | Qt::Key_1),
                                shortcutText(Qt::CTRL | Qt::Key_2),
                                shortcutText(Qt::CTRL | Qt::Key_3)));
    auto* layout = new QHBoxLayout(picker);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* segments = new QButtonGroup(picker);
    for (const auto& [mode, stored] : allCases<ViewMode>()) {
        auto* segment = new QToolButton(picker);
        segment->setText(title(mode));
        segment->setCheckable(true);
        segment->setChecked(mode == state_->viewMode());
        segments->addButton(segment, int(mode));
        layout->addWidget(segment);
    }
    new SegmentHighlighter(segments, picker);
    onChecked(segments, state_, [this](int mode) { state_->setViewMode(ViewMode(mode)); });
    connect(state_, &WindowState::viewModeChanged, segments,
            [this, segments] { segments->button(int(state_->viewMode()))->setChecked(true); });
    return picker;
}

void ContentView::setUndoStack(QUndoStack* stack) {
    library_->setUndoStack(stack);
}

QString ContentView::windowSubtitle() const {
    return library_->libraryName();
}

ContentView::MainArea ContentView::mainArea() const {
    const bool noRecords = library_->file().records.empty();
    if (noRecords && library_->rootURL().isEmpty()) {
        return MainArea::noLibrary;
    }
    if (noRecords && library_->progress()) {
        return MainArea::scanning;
    }
    if (noRecords && library_->errorMessage()) {
        return MainArea::unreadable;
    }
    return MainArea::view;
}

QString ContentView::statusText() const {
    if (const std::optional<ScanProgress> progress = library_->progress()) {
        if (progress->total < 1) {
            return library_->phase();
        }
        return tr("Scanning… %1 of %2 files")
            .arg(LocaleFormat::grouped(progress->done), LocaleFormat::grouped(progress->total));
    }
    const tarnvik::Aggregation& aggregation = state_->aggregation();
    if (library_->recounting()) {
        //: Status bar, while the counts are made again for changed options
        return tr("Counting…");
    }
    const std::optional<ScanFile::Scan>& scan = library_->file().scan;
    if (!scan) {
        return library_->rootURL().isEmpty() ? tr("No library chosen") : tr("Not scanned yet");
    }
    const std::int64_t pictures = aggregation.total();
    QStringList parts{
        tr("%1 pictures", nullptr, pluralCount(pictures)).arg(LocaleFormat::grouped(pictures)),
        tr("%n cameras", nullptr, pluralCount(std::int64_t(aggregation.cameras.size()))),
        tr("%n lenses", nullptr, pluralCount(lensCount(aggregation)))};
    if (const std::int64_t clips = aggregation.livePhotoClips; clips >= 1) {
        parts.append(tr("%1 Live Photo clips skipped", nullptr, pluralCount(clips))
                         .arg(LocaleFormat::grouped(clips)));
    }
    const bool fromDatabase = scan->source == QLatin1StringView("photosDatabase");
    //: Status bar: source of the scan and when
    parts.append(tr("from %1 %2")
                     .arg(LibraryModel::sourceLabel(fromDatabase),
                          LocaleFormat::relativeDate(scan->date, clock_())));
    return parts.join(QStringLiteral("  ·  "));
}

std::optional<QString> ContentView::notice() const {
    if (std::optional<QString> notice = library_->sourceNotice()) {
        return notice;
    }
    return library_->savedScanNotice();
}

bool ContentView::canRescan() const {
    return !library_->rootURL().isEmpty() && !library_->progress();
}

bool ContentView::canCopy() const {
    if (mainArea() != MainArea::view) {
        return false;
    }
    switch (state_->viewMode()) {
    case ViewMode::lenses:
        return state_->selectedLensRow().has_value();
    case ViewMode::families: {
        const std::optional<tarnvik::Family> family = state_->selectedFamily();
        const std::vector<tarnvik::FamilySummary> families = state_->familySummaries();
        return family && std::any_of(families.begin(), families.end(), [&](const auto& summary) {
                   return summary.family == *family;
               });
    }
    case ViewMode::years: {
        const std::optional<std::int64_t> year = state_->selectedYear();
        const std::vector<tarnvik::YearCell> cells = state_->yearCells();
        return year && std::any_of(cells.begin(), cells.end(), [&](const auto& cell) {
                   return cell.year.value_or(-1) == *year;
               });
    }
    }
    return false;
}

void ContentView::copySelection() {
    // Text selected in the inspector is what the user means to copy, where there is some.
    if (auto* label = qobject_cast<QLabel*>(QApplication::focusWidget());
        label && label->hasSelectedText()) {
        QGuiApplication::clipboard()->setText(label->selectedText());
        return;
    }
    QWidget* shown = mainWidget();
    if (auto* lenses = qobject_cast<LensTableView*>(shown)) {
        lenses->copySelection();
    } else if (auto* families = qobject_cast<FamiliesView*>(shown)) {
        families->copySelection();
    } else if (auto* years = qobject_cast<YearsView*>(shown)) {
        years->copySelection();
    }
}

void ContentView::setClock(Export::Clock clock) {
    clock_ = std::move(clock);
    state_->setClock(clock_);
    trigger_->request();
}

QWidget* ContentView::mainWidget() const {
    return main_->currentWidget();
}

QWidget* ContentView::view(ViewMode mode) {
    QWidget*& view = views_[std::size_t(mode)];
    if (!view) {
        switch (mode) {
        case ViewMode::lenses:
            view = new LensTableView(state_, main_);
            break;
        case ViewMode::families:
            view = new FamiliesView(state_, main_);
            break;
        case ViewMode::years:
            view = new YearsView(state_, main_);
            break;
        }
        main_->addWidget(view);
    }
    return view;
}

QWidget* ContentView::mainAreaWidget() {
    switch (mainArea()) {
    case MainArea::noLibrary:
        return noLibrary_;
    case MainArea::scanning:
        return scanning_;
    case MainArea::unreadable:
        unreadable_->setDescription(library_->errorMessage().value_or(QString()));
        return unreadable_;
    case MainArea::view:
        break;
    }
    return view(state_->viewMode());
}

// A view that goes out of sight is made anew when it comes back, so the lens table's sort
// starts again as most pictures first.
void ContentView::showMainArea() {
    QWidget* shown = mainAreaWidget();
    main_->setCurrentWidget(shown);
    for (QWidget*& view : views_) {
        if (view && view != shown) {
            main_->removeWidget(view);
            view->deleteLater();
            view = nullptr;
        }
    }
}

void ContentView::redraw() {
    drawnProgress_ = library_->progress();
    sidebar_->setAggregation(state_->aggregation());
    const QString status = statusText();
    statusBar_->setText(status);
    scanning_->setDescription(status);
    banner_->setNotice(notice());
    showMainArea();
    inspector_->setContent(state_->inspectorContent());
    inspector_->setVisible(state_->showInspector());
    showInspector_->setChecked(state_->showInspector());
    rescan_->setEnabled(canRescan());
    // The counts shown are those of before until the new ones arrive.
    if (library_->recounting()) {
        setCursor(Qt::BusyCursor);
    } else {
        unsetCursor();
    }
    if (const QString subtitle = windowSubtitle(); subtitle != subtitle_) {
        subtitle_ = subtitle;
        emit windowSubtitleChanged();
    }
}

} // namespace kestrana
