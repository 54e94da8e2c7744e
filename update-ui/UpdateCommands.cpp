#include "UpdateCommands.h"

#include "UpdateChecker.h"

#include <QAction>
#include <QMenu>
#include <QPointer>

namespace brisolde {

QAction* UpdateCommands::install(QMenu* menu, UpdateChecker* checker, ShowResult showResult) {
    auto* action = new QAction(tr("Check for Updates…"), menu);
    action->setMenuRole(QAction::ApplicationSpecificRole);
    // Always enabled: choosing it again during a check starts nothing new but shows the result.
    QObject::connect(action, &QAction::triggered, menu,
                     [menu, checker = QPointer(checker ? checker : &UpdateChecker::shared()),
                      showResult = std::move(showResult)] {
                         if (checker) {
                             checker->checkNow();
                         }
                         if (showResult) {
                             showResult();
                         } else {
                             openSettings(*menu);
                         }
                     });

    const QList<QAction*> actions = menu->actions();
    const auto about = std::find_if(actions.begin(), actions.end(), [](const QAction* item) {
        return item->menuRole() == QAction::AboutRole;
    });
    QAction* before =
        about == actions.end() || std::next(about) == actions.end() ? nullptr : *std::next(about);
    menu->insertAction(before, action);
    return action;
}

void UpdateCommands::openSettings(const QMenu& menu) {
    const QObject* top = &menu;
    while (top->parent()) {
        top = top->parent();
    }
    for (QAction* action : top->findChildren<QAction*>()) {
        if (action->menuRole() == QAction::PreferencesRole) {
            action->trigger();
            return;
        }
    }
}

} // namespace brisolde
