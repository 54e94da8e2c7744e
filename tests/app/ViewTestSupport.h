#pragma once

#include "MediaRecord.h"
#include "document/ScanFile.h"

#include <QMainWindow>
#include <QString>
#include <memory>
#include <vector>

class QAbstractButton;
class QAbstractItemView;
class QChart;
class QImage;

namespace kestrana {
class ContentView;
class LibraryModel;
} // namespace kestrana

namespace kestrana::testing {

// Settings in `folder`, English number forms and the light appearance, for tests of views.
void prepareViewTests(const QString& settingsFolder);

// A model holding these records as its last scan, without a library, counted for the options
// the settings hold, as an opened document is.
std::shared_ptr<LibraryModel> modelOf(std::vector<tarnvik::MediaRecord> records);
// A model of an opened document's scan.
std::shared_ptr<LibraryModel> modelOf(ScanFile file);

// `count` copies of a record.
std::vector<tarnvik::MediaRecord> copies(const tarnvik::MediaRecord& record, int count);
// Adds `count` copies of a record.
void append(std::vector<tarnvik::MediaRecord>& records, const tarnvik::MediaRecord& record,
            int count = 1);

// A click on the first cell of a row of a shown view, or below its rows for -1.
void clickRow(QAbstractItemView* view, int row);

// The texts a view shows in one column, top to bottom.
QStringList column(const QAbstractItemView* view, int column);

// A document window's content on `model` as the user first meets it: shown at the window's
// default size, under a menu bar and the filled toolbar.
class ShownWindow {
public:
    explicit ShownWindow(std::shared_ptr<LibraryModel> model);

    ContentView* content() const { return content_; }
    QMainWindow& window() { return window_; }

private:
    QMainWindow window_;
    ContentView* content_;
};

// The button of `parent` (or of its children) showing `text`; the test stops without one.
QAbstractButton* buttonTitled(const QWidget* parent, const QString& text);

// Whether every part of a shown widget is on screen, none of it cut off by its ancestors.
bool wholeOnScreen(const QWidget* widget);

// The texts a chart shows in its scene (axis labels among them), as drawn.
QStringList chartTexts(const QChart* chart);

// How far apart, in the largest difference of a colour channel, two shown buttons are drawn:
// their grounds, beside the text.
int groundsApart(QAbstractButton* one, QAbstractButton* other);
// The contrast ratio of the grounds of two shown buttons, as WCAG measures it.
double groundsContrast(QAbstractButton* one, QAbstractButton* other);

// The largest difference in lightness from `ground` of any pixel of an image: how plainly what
// is drawn on that ground shows.
int strongestContrast(const QImage& image, const QColor& ground);

} // namespace kestrana::testing
