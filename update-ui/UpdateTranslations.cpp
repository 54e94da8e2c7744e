#include "UpdateTranslations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace brisolde {

bool installTranslations(const QLocale& locale) {
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("brisolde_ui"), QStringLiteral("_"),
                          QStringLiteral(":/brisolde/i18n"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace brisolde
