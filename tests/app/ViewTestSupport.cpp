#include "ViewTestSupport.h"

#include "AppearanceSetting.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "shell/DocumentWindow.h"
#include "views/ContentView.h"

#include <QAbstractItemView>
#include <QLocale>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>

namespace kestrana::testing {

void prepareViewTests(const QString& settingsFolder) {
    useSettingsIn(settingsFolder);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    apply(AppearanceSetting::light);
}

std::shared_ptr<LibraryModel> modelOf(std::vector<tarnvik::MediaRecord> records) {
    ScanFile file;
    file.records = std::move(records);
    return LibraryModel::create(std::move(file));
}

std::vector<tarnvik::MediaRecord> copies(const tarnvik::MediaRecord& record, int count) {
    return std::vector<tarnvik::MediaRecord>(std::size_t(count), record);
}

void append(std::vector<tarnvik::MediaRecord>& records, const tarnvik::MediaRecord& record,
            int count) {
    records.insert(records.end(), std::size_t(count), record);
}

void clickRow(QAbstractItemView* view, int row) {
    const QModelIndex index = view->model()->index(std::max(row, 0), 0);
    QPoint point = view->visualRect(index).center();
    if (row < 0) {
        point = QPoint(4, view->viewport()->height() - 4);
    }
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, point);
}

QStringList column(const QAbstractItemView* view, int column) {
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        texts.append(view->model()->index(row, column).data().toString());
    }
    return texts;
}

ShownWindow::ShownWindow(std::shared_ptr<LibraryModel> model)
    : content_(new ContentView(std::move(model), &window_)) {
    window_.menuBar()->addMenu(QStringLiteral("&File"));
    content_->populateToolBar(window_.addToolBar(QStringLiteral("Toolbar")));
    window_.setCentralWidget(content_);
    window_.resize(DocumentWindow::defaultSize);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
}

bool wholeOnScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->rect().isEmpty() &&
           widget->visibleRegion() == QRegion(widget->rect());
}

} // namespace kestrana::testing
