// The update banner in a document window as a keyboard and a screen-reader user meet it: in
// the order it is drawn, whether the update was found before or after the window opened.
#include "ShellTestSupport.h"
#include "UpdateNotice.h"
#include "UpdateOfferSupport.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <functional>

using namespace kestrana;
using namespace kestrana::testing;

namespace {

bool inside(const QWidget* widget, const QWidget* container) {
    return widget && (widget == container || container->isAncestorOf(widget));
}

// The banner's buttons, left to right on screen.
QList<QPushButton*> buttonsOnScreen(const brisolde::UpdateNotice& notice) {
    QList<QPushButton*> buttons = notice.findChildren<QPushButton*>();
    std::ranges::sort(buttons, {}, [](const QPushButton* button) {
        return button->mapTo(button->window(), QPoint()).x();
    });
    return buttons;
}

// The buttons' names in the order the accessible tree gives them.
QStringList accessibleButtons(QObject* root) {
    QStringList names;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* node) {
        if (node->role() == QAccessible::Button) {
            names.append(node->text(QAccessible::Name));
        }
        for (int i = 0; i < node->childCount(); ++i) {
            walk(node->child(i));
        }
    };
    walk(QAccessible::queryAccessibleInterface(root));
    return names;
}

void checkOrder(DocumentWindow* window) {
    QApplication::setActiveWindow(window);
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* notice = window->findChild<brisolde::UpdateNotice*>();
    QVERIFY(notice);
    QTRY_VERIFY(notice->isVisible() && notice->height() > 0);
    const QList<QPushButton*> buttons = buttonsOnScreen(*notice);
    QCOMPARE(buttons.size(), 2);
    QCOMPARE(buttons[0]->text(), QStringLiteral("Download…"));
    QCOMPARE(accessibleButtons(notice), QStringList({"Download…", "Skip this version"}));

    buttons[0]->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(buttons[0]->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), buttons[1]);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), buttons[0]);
    // Before the banner comes what stands above it, not the toolbar.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QVERIFY(!inside(QApplication::focusWidget(), notice));
    QVERIFY2(!inside(QApplication::focusWidget(), window->toolBar()),
             qPrintable(QApplication::focusWidget()->metaObject()->className()));
}

} // namespace

class UpdateBannerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { prepareShellTests(settingsFolder_.path()); }

    void followsTheScreen() {
        ShellFixture fixture;
        DocumentController controller(fixture.panels);
        DocumentWindow* before = controller.newDocument();
        before->show();
        QVERIFY(QTest::qWaitForWindowExposed(before));
        offerUpdate();
        checkOrder(before);
        DocumentWindow* after = controller.newDocument();
        after->show();
        QVERIFY(QTest::qWaitForWindowExposed(after));
        checkOrder(after);
    }

private:
    SettingsFolder settingsFolder_;
};

QTEST_MAIN(UpdateBannerTest)
#include "UpdateBannerTest.moc"
