#include "Translations.h"

#include "UpdateTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace kestrana {

namespace {

const QString developmentLanguage = QStringLiteral("en");

bool install(QCoreApplication& app, const QString& fileName, const QString& folder) {
    auto* translator = new QTranslator(&app);
    if (!translator->load(fileName, folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}

} // namespace

QStringList translatedLanguages() {
    return {QStringLiteral("fr")};
}

QString languageCode(const QString& localeName) {
    const QLocale::Language language = QLocale(localeName).language();
    if (language == QLocale::AnyLanguage || language == QLocale::C) {
        return developmentLanguage;
    }
    return QLocale::languageToCode(language);
}

QStringList preferredLocalizations() {
    const QStringList translated = translatedLanguages();
    for (const QString& name : QLocale().uiLanguages()) {
        const QString language = languageCode(name);
        if (language == developmentLanguage || translated.contains(language)) {
            return {language};
        }
    }
    return {developmentLanguage};
}

bool installTranslations(QCoreApplication& app) {
    const QString language = preferredLocalizations().constFirst();
    if (!translatedLanguages().contains(language)) {
        // English texts are the sources; its table only adds the singular of counted things.
        install(app, QStringLiteral("kestrana_") + developmentLanguage, QStringLiteral(":/i18n"));
        return false;
    }
    // Qt's own texts (standard buttons, dialogs) and the update libraries' follow the same choice.
    install(app, QStringLiteral("qtbase_") + language,
            QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    brisolde::installTranslations(QLocale(language));
    return install(app, QStringLiteral("kestrana_") + language, QStringLiteral(":/i18n"));
}

} // namespace kestrana
