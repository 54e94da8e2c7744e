#include "AboutBox.h"

#include "AppInfo.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QPointer>

namespace kestrana {

QIcon applicationIcon() {
    return QIcon(QStringLiteral(":/desktop/fr.zelmor.kestrana.svg"));
}

QWidget* showAboutBox(QWidget* parent) {
    static QPointer<QMessageBox> open;
    if (!open) {
        const brisolde::AppInfo app = brisolde::AppInfo::current();
        open = new QMessageBox(parent);
        open->setAttribute(Qt::WA_DeleteOnClose);
        open->setObjectName(QStringLiteral("aboutBox"));
        //: Title of the About box; %1 is the application's name
        open->setWindowTitle(QCoreApplication::translate("AboutBox", "About %1").arg(app.name));
        open->setIconPixmap(applicationIcon().pixmap(64, 64));
        open->setText(QStringLiteral("<b>%1</b>").arg(app.name.toHtmlEscaped()));
        open->setTextFormat(Qt::RichText);
        //: %1 is the version and build, as in "1.4 (27)"
        open->setInformativeText(
            QCoreApplication::translate("AboutBox", "Version %1").arg(app.versionLabel()));
        open->setStandardButtons(QMessageBox::Ok);
        open->setModal(false);
    }
    open->show();
    open->raise();
    open->activateWindow();
    return open;
}

} // namespace kestrana
