#include "ViewMode.h"

#include <QCoreApplication>

namespace kestrana {

QString title(ViewMode mode) {
    switch (mode) {
    case ViewMode::lenses:
        //: View of the document window
        return QCoreApplication::translate("ViewMode", "Lenses");
    case ViewMode::families:
        //: View of the document window
        return QCoreApplication::translate("ViewMode", "Families");
    case ViewMode::years:
        //: View of the document window
        return QCoreApplication::translate("ViewMode", "Years");
    }
    return {};
}

} // namespace kestrana
