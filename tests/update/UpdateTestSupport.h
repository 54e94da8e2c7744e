#pragma once

// A checker over a scripted transport, a settings file of its own and a clock the test sets,
// shared by the checker's tests and those of its widgets.
#include "FeedTransport.h"
#include "Release.h"
#include "UpdateChecker.h"

#include <QDateTime>
#include <QList>
#include <QSettings>
#include <QStringList>
#include <memory>

class QWidget;

namespace updatetest {

using namespace brisolde;

// Records each request and answers it when the test says so.
class ScriptedTransport : public FeedTransport {
public:
    void data(const QNetworkRequest& request, Completion completion) override;

    void answer(const FeedResult& result);

    QList<QNetworkRequest> requests;
    QList<Completion> pending;
};

inline const QString feedURL = QStringLiteral("https://Updates.Example/kestrana/kestrana.json");
inline const QDateTime startTime(QDate(2025, 3, 14), QTime(12, 0), Qt::UTC);

// Version 1.<build>, minimum 0 (runnable on any system), downloaded from the feed's host.
Release release(qint64 build);

QByteArray feedOf(const QList<Release>& releases);

FeedResult http(int status, const QByteArray& body = {}, const QByteArray& etag = {});

// One launch of the application: a checker over the settings file, configured.
struct Launch {
    explicit Launch(const QString& settingsFile, qint64 build = 10);

    // Starts a check and waits for its request, leaving the checker checking.
    void start();

    // Starts a check and answers its request.
    void check(const FeedResult& result);

    QSettings settings;
    QSettingsAccess access{settings};
    std::shared_ptr<ScriptedTransport> transport = std::make_shared<ScriptedTransport>();
    QDateTime now = startTime;
    UpdateChecker checker;
};

// The texts a user sees in `root`: its labels (markup removed) and buttons, in creation order.
QStringList shownTexts(const QWidget& root);

} // namespace updatetest
