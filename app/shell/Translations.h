#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace kestrana {

// The languages Kestrana is translated into; English is the language it is written in.
QStringList translatedLanguages();

// The language code of a locale name ("fr-CA" gives "fr"); "en" when it names no language.
QString languageCode(const QString& localeName);

// The application's languages that the user prefers, best first, as one entry: the first of the
// user's interface languages that Kestrana is written or translated in, else English.
QStringList preferredLocalizations();

// Installs the translations of the preferred language into `app`: Kestrana's own, Qt's and the
// update libraries'. For English only the plural forms of counted things are installed. Answers
// whether a translated table was installed.
bool installTranslations(QCoreApplication& app);

} // namespace kestrana
