#include "HelpController.h"

#include "HelpSection.h"
#include "ObservedValue.h"
#include "Translations.h"

#include <QDesktopServices>
#include <QEvent>
#include <QFile>
#include <QLoggingCategory>
#include <QTextBrowser>

namespace kestrana {

namespace {

Q_LOGGING_CATEGORY(helpLog, "fr.zelmor.Kestrana.help")

// Pages ship as resources (qrc) or, in tests and development, as plain files.
bool isLocalFile(const QUrl& url) {
    return url.isLocalFile() || url.scheme() == QLatin1String("qrc");
}

QString pathOf(const QUrl& url) {
    return url.isLocalFile() ? url.toLocalFile() : QLatin1Char(':') + url.path();
}

} // namespace

HelpController::HelpController(QObject* parent)
    : HelpController(defaultHelpFolder(), preferredLocalizations(), parent) {}

HelpController::HelpController(QString folder, QStringList localizations, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), localizations_(std::move(localizations)),
      browser_(new QTextBrowser) {
    isAvailable_ = helpFileUrl(QStringLiteral("index"), localizations_, folder_).has_value();
    // Links are decided here, not by the browser, so external ones never load into it.
    browser_->setOpenLinks(false);
    browser_->setFrameShape(QFrame::NoFrame);
    browser_->viewport()->setBackgroundRole(QPalette::Window);
    browser_->installEventFilter(this);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpController::followLink);
    connect(browser_, &QTextBrowser::sourceChanged, this, &HelpController::didFinishNavigation);
    connect(browser_, &QTextBrowser::historyChanged, this, &HelpController::didFinishNavigation);
}

HelpController::~HelpController() {
    delete browser_; // unless the window that showed it has already deleted it
}

void HelpController::load(const QString& slug) {
    if (!HelpSection::page(slug)) {
        return;
    }
    if (const auto url = helpFileUrl(slug, localizations_, folder_)) {
        show(*url);
    }
}

void HelpController::goBack() {
    browser_->backward();
}

void HelpController::goForward() {
    browser_->forward();
}

bool HelpController::eventFilter(QObject* watched, QEvent* event) {
    // Link colours are fixed when a page is laid out; lay it out again in the new palette.
    // (Only the browser is watched; the type is tested first, as events also come while the
    // browser is being destroyed.)
    if (event->type() == QEvent::PaletteChange && !browser_->source().isEmpty()) {
        browser_->reload();
    }
    return QObject::eventFilter(watched, event);
}

void HelpController::followLink(const QUrl& link) {
    const QUrl url = browser_->source().resolved(link);
    if (url.isEmpty() || url.isRelative()) {
        return;
    }
    if (isLocalFile(url)) {
        show(url);
        return;
    }
    QDesktopServices::openUrl(url);
}

void HelpController::show(const QUrl& url) {
    QFile file(pathOf(url));
    if (!file.open(QIODevice::ReadOnly)) {
        qCCritical(helpLog, "[help] provisional failure %s", qUtf8Printable(file.errorString()));
        return;
    }
    browser_->setSource(url, QTextDocument::HtmlResource);
}

void HelpController::didFinishNavigation() {
    if (const auto slug = helpSlug(browser_->source())) {
        assignAndNotify(this, currentSlug_, std::optional<QString>(slug),
                        &HelpController::currentSlugChanged);
    }
    assignAndNotify(this, canGoBack_, browser_->isBackwardAvailable(),
                    &HelpController::canGoBackChanged);
    assignAndNotify(this, canGoForward_, browser_->isForwardAvailable(),
                    &HelpController::canGoForwardChanged);
}

} // namespace kestrana
