#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTextBrowser>
#include <QUrl>
#include <optional>

namespace kestrana {

// Drives the browser of the help window: loads the manual's pages, keeps pages and links inside
// the window and sends every other link to the default browser, and tells which page is shown
// and whether Previous and Next can go anywhere.
class HelpController final : public QObject {
    Q_OBJECT

public:
    // The pages of the application's resources, in the user's language where translated.
    explicit HelpController(QObject* parent = nullptr);
    HelpController(QString folder, QStringList localizations, QObject* parent = nullptr);
    ~HelpController() override;

    // Made with the controller and never replaced; the window places it in its layout.
    QTextBrowser* browser() const { return browser_; }

    std::optional<QString> currentSlug() const { return currentSlug_; }
    bool canGoBack() const { return canGoBack_; }
    bool canGoForward() const { return canGoForward_; }
    // Whether the manual's index page could be found when the controller was made.
    bool isAvailable() const { return isAvailable_; }

    // Shows the page `slug` when it is one of the manual's and its file exists; else nothing.
    void load(const QString& slug);
    void goBack();
    void goForward();

signals:
    void currentSlugChanged();
    void canGoBackChanged();
    void canGoForwardChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followLink(const QUrl& link);
    void show(const QUrl& url);
    void didFinishNavigation();

    QString folder_;
    QStringList localizations_;
    QPointer<QTextBrowser> browser_;
    std::optional<QString> currentSlug_;
    bool canGoBack_ = false;
    bool canGoForward_ = false;
    bool isAvailable_ = false;
};

} // namespace kestrana
