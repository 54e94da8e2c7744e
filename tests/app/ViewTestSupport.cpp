#include "ViewTestSupport.h"

#include "AppearanceSetting.h"
#include "ColorContrast.h"
#include "LibraryModel.h"
#include "LibraryTestSupport.h"
#include "shell/DocumentWindow.h"
#include "views/ContentView.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QChart>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QImage>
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
    return modelOf(std::move(file));
}

std::shared_ptr<LibraryModel> modelOf(ScanFile file) {
    // As an opened document's records are, before its window shows them.
    LibraryModel::countAhead(file.records);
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

QAbstractButton* buttonTitled(const QWidget* parent, const QString& text) {
    for (QAbstractButton* button : parent->findChildren<QAbstractButton*>()) {
        if (button->text() == text) {
            return button;
        }
    }
    qFatal("no button %s", qPrintable(text));
}

bool wholeOnScreen(const QWidget* widget) {
    return widget->isVisible() && !widget->rect().isEmpty() &&
           widget->visibleRegion() == QRegion(widget->rect());
}

QStringList chartTexts(const QChart* chart) {
    QStringList texts;
    for (QGraphicsItem* item : chart->scene()->items()) {
        if (!item->isVisible()) {
            continue;
        }
        if (auto* text = qgraphicsitem_cast<QGraphicsTextItem*>(item)) {
            texts.append(text->toPlainText());
        } else if (auto* simple = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item)) {
            texts.append(simple->text());
        }
    }
    return texts;
}

namespace {

// The colour of a button's ground: a few pixels inside its frame, half way down, where no
// text reaches.
QColor groundOf(QAbstractButton* button) {
    const QImage image = button->grab().toImage();
    return image.pixelColor(4, image.height() / 2);
}

} // namespace

int groundsApart(QAbstractButton* one, QAbstractButton* other) {
    const QColor a = groundOf(one);
    const QColor b = groundOf(other);
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                     std::abs(a.blue() - b.blue())});
}

double groundsContrast(QAbstractButton* one, QAbstractButton* other) {
    return ColorContrast::ratio(groundOf(one), groundOf(other));
}

int strongestContrast(const QImage& image, const QColor& ground) {
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            strongest = std::max(strongest,
                                 std::abs(image.pixelColor(x, y).lightness() - ground.lightness()));
        }
    }
    return strongest;
}

} // namespace kestrana::testing
