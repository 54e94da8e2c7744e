#include "DisplayNames.h"

#include <QCoreApplication>

namespace kestrana {

QString familyName(tarnvik::Family family) {
    using tarnvik::Family;
    switch (family) {
    case Family::ultraWide:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Ultra Wide");
    case Family::wide:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Wide");
    case Family::normal:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Normal");
    case Family::tele:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Tele");
    case Family::superTele:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Super Tele");
    case Family::selfie:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Selfie");
    case Family::unknown:
        //: Lens family
        return QCoreApplication::translate("DisplayNames", "Unknown");
    }
    return {};
}

QString familyRange(tarnvik::Family family) {
    using tarnvik::Family;
    switch (family) {
    case Family::ultraWide:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "up to 20 mm");
    case Family::wide:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "21 to 35 mm");
    case Family::normal:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "36 to 69 mm");
    case Family::tele:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "70 to 199 mm");
    case Family::superTele:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "200 mm and more");
    case Family::selfie:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "front camera");
    case Family::unknown:
        //: Family range
        return QCoreApplication::translate("DisplayNames", "no focal length data");
    }
    return {};
}

QString displayLensName(const QString& name) {
    if (name == QLatin1StringView("Built-in lens")) {
        //: Lens name for fixed-lens cameras
        return QCoreApplication::translate("DisplayNames", "Built-in lens");
    }
    if (name == QLatin1StringView("No lens data")) {
        //: Lens name when the file has none
        return QCoreApplication::translate("DisplayNames", "No lens data");
    }
    // The localized word replaces the leading word only; "Ultra Wide " is tried before "Wide ".
    static constexpr const char* leadingWords[] = {
        //: Lens family
        QT_TRANSLATE_NOOP("DisplayNames", "Ultra Wide"),
        //: Lens family
        QT_TRANSLATE_NOOP("DisplayNames", "Wide"),
        //: Lens family
        QT_TRANSLATE_NOOP("DisplayNames", "Tele"),
        //: iPhone lens position
        QT_TRANSLATE_NOOP("DisplayNames", "Front"),
        //: iPhone lens position
        QT_TRANSLATE_NOOP("DisplayNames", "Back"),
    };
    for (const char* word : leadingWords) {
        const QString prefix = QLatin1StringView(word) + QLatin1Char(' ');
        if (name.startsWith(prefix)) {
            return QCoreApplication::translate("DisplayNames", word) + QLatin1Char(' ') +
                   name.mid(prefix.size());
        }
    }
    return name;
}

} // namespace kestrana
