#pragma once

#include "MediaRecord.h"

#include <QString>
#include <memory>
#include <vector>

class QAbstractItemView;

namespace kestrana {
class LibraryModel;
}

namespace kestrana::testing {

// Settings in `folder`, English number forms and the light appearance, for tests of views.
void prepareViewTests(const QString& settingsFolder);

// A model holding these records as its last scan, without a library.
std::shared_ptr<LibraryModel> modelOf(std::vector<tarnvik::MediaRecord> records);

// `count` copies of a record.
std::vector<tarnvik::MediaRecord> copies(const tarnvik::MediaRecord& record, int count);
// Adds `count` copies of a record.
void append(std::vector<tarnvik::MediaRecord>& records, const tarnvik::MediaRecord& record,
            int count = 1);

// A click on the first cell of a row of a shown view, or below its rows for -1.
void clickRow(QAbstractItemView* view, int row);

// The texts a view shows in one column, top to bottom.
QStringList column(const QAbstractItemView* view, int column);

} // namespace kestrana::testing
