#include "UpdateTestSupport.h"

#include "UpdateFeed.h"

#include <QAbstractButton>
#include <QLabel>
#include <QRegularExpression>
#include <QTest>
#include <QTextEdit>

namespace updatetest {

void ScriptedTransport::data(const QNetworkRequest& request, Completion completion) {
    requests.append(request);
    pending.append(std::move(completion));
}

void ScriptedTransport::answer(const FeedResult& result) {
    pending.takeFirst()(result);
}

Release release(qint64 build) {
    return Release{QStringLiteral("1.%1").arg(build),
                   build,
                   QStringLiteral("0"),
                   QStringLiteral("2025-03-14"),
                   QUrl(QStringLiteral("https://updates.example/k")),
                   std::nullopt,
                   std::nullopt};
}

QByteArray feedOf(const QList<Release>& releases) {
    return UpdateFeed{1, QStringLiteral("Kestrana"), releases}.toJson();
}

FeedResult http(int status, const QByteArray& body, const QByteArray& etag) {
    FeedResponse response{status, {}, body};
    if (!etag.isNull()) {
        response.headers.append({QByteArrayLiteral("etag"), etag});
    }
    return response;
}

Launch::Launch(const QString& settingsFile, qint64 build)
    : settings(settingsFile, QSettings::IniFormat) {
    QVERIFY(checker.configure(feedURL, AppInfo{"Kestrana", "1.0", build}, &access, transport,
                              [this] { return now; }));
}

void Launch::start() {
    checker.checkNow();
    QTRY_COMPARE(transport->pending.size(), 1);
}

void Launch::check(const FeedResult& result) {
    const auto task = checker.checkNow();
    QTRY_COMPARE(transport->pending.size(), 1);
    transport->answer(result);
    QVERIFY(task->isFinished());
}

QStringList shownTexts(const QWidget& root) {
    static const QRegularExpression markup(QStringLiteral("<[^>]*>"));
    QStringList texts;
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(&root)) {
            continue;
        }
        if (const auto* label = qobject_cast<const QLabel*>(widget)) {
            texts.append(label->textFormat() == Qt::PlainText ? label->text()
                                                              : label->text().remove(markup));
        } else if (const auto* button = qobject_cast<const QAbstractButton*>(widget)) {
            texts.append(button->text());
        } else if (const auto* text = qobject_cast<const QTextEdit*>(widget)) {
            texts.append(text->toPlainText());
        }
    }
    return texts;
}

} // namespace updatetest
