#include "CheckedChoice.h"

#include <QButtonGroup>

namespace kestrana {

void onChecked(QButtonGroup* group, QObject* context, std::function<void(int id)> chosen) {
    QObject::connect(group, &QButtonGroup::idToggled, context,
                     [chosen = std::move(chosen)](int id, bool checked) {
                         if (checked) {
                             chosen(id);
                         }
                     });
}

} // namespace kestrana
