#pragma once

#include <QCoreApplication>
#include <functional>

class QAction;
class QMenu;

namespace brisolde {

class UpdateChecker;

// The menu command "Check for Updates…".
class UpdateCommands {
    Q_DECLARE_TR_FUNCTIONS(brisolde::UpdateCommands)

public:
    using ShowResult = std::function<void()>;

    // Adds the command to `menu`, right after its About item (at the end when it has none).
    // Choosing it starts a check on `checker` (a null one stands for UpdateChecker::shared()),
    // then runs `showResult`, which brings forward where the result is shown; without one it
    // triggers the application's settings command (the action whose role is PreferencesRole).
    static QAction* install(QMenu* menu, UpdateChecker* checker, ShowResult showResult = {});

private:
    static void openSettings(const QMenu& menu);
};

} // namespace brisolde
