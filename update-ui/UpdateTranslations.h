#pragma once

#include <QLocale>

namespace brisolde {

// Installs the update libraries' own translations for `locale` into the application; false
// when they have none for it (English needs none). Call once, after the application exists.
bool installTranslations(const QLocale& locale = QLocale());

} // namespace brisolde
