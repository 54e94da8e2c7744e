#include "LibrarySourceSetting.h"

#include <QCoreApplication>

namespace kestrana {

QString title(LibrarySourceSetting source) {
    switch (source) {
    case LibrarySourceSetting::automatic:
        //: Library source setting
        return QCoreApplication::translate("LibrarySourceSetting", "Automatic");
    case LibrarySourceSetting::photosDatabase:
        //: Library source setting
        return QCoreApplication::translate("LibrarySourceSetting", "Photos database");
    case LibrarySourceSetting::files:
        //: Library source setting
        return QCoreApplication::translate("LibrarySourceSetting", "Files");
    }
    return {};
}

} // namespace kestrana
