#include "UpdateFeed.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <algorithm>
#include <cmath>

namespace brisolde {
namespace {

// Thrown inside decode() only; carries the description of a malformed document.
struct Malformed {
    QString description;
};

// One JSON object of the document, with its place for error descriptions.
class ObjectReader {
public:
    ObjectReader(QJsonObject object, QString path)
        : object_(std::move(object)), path_(std::move(path)) {}

    qint64 integer(const QString& key) const {
        const QJsonValue value = required(key);
        if (const auto number = integerValue(value)) {
            return *number;
        }
        throw mismatch(key, QStringLiteral("an integer"));
    }

    QString text(const QString& key) const { return textValue(key, required(key)); }

    QUrl url(const QString& key) const { return urlValue(key, required(key)); }

    std::optional<QString> optionalText(const QString& key) const {
        const QJsonValue value = object_.value(key);
        return isAbsent(value) ? std::nullopt : std::optional(textValue(key, value));
    }

    std::optional<QUrl> optionalUrl(const QString& key) const {
        const QJsonValue value = object_.value(key);
        return isAbsent(value) ? std::nullopt : std::optional(urlValue(key, value));
    }

    QJsonArray array(const QString& key) const {
        const QJsonValue value = required(key);
        if (!value.isArray()) {
            throw mismatch(key, QStringLiteral("an array"));
        }
        return value.toArray();
    }

private:
    static bool isAbsent(const QJsonValue& value) { return value.isUndefined() || value.isNull(); }

    // A number without a fraction that fits the signed 64-bit range ("12.0" is 12).
    static std::optional<qint64> integerValue(const QJsonValue& value) {
        if (!value.isDouble()) {
            return std::nullopt;
        }
        const QVariant exact = value.toVariant();
        if (exact.typeId() == QMetaType::LongLong) {
            return exact.toLongLong();
        }
        const double number = value.toDouble();
        if (number != std::trunc(number) || number < -0x1p63 || number >= 0x1p63) {
            return std::nullopt;
        }
        return static_cast<qint64>(number);
    }

    QJsonValue required(const QString& key) const {
        const QJsonValue value = object_.value(key);
        if (value.isUndefined()) {
            throw Malformed{QStringLiteral("No value for the key \"%1\" at %2.").arg(key, path_)};
        }
        return value;
    }

    QString textValue(const QString& key, const QJsonValue& value) const {
        if (!value.isString()) {
            throw mismatch(key, QStringLiteral("a string"));
        }
        return value.toString();
    }

    QUrl urlValue(const QString& key, const QJsonValue& value) const {
        const QString text = textValue(key, value);
        const QUrl url(text, QUrl::StrictMode);
        // QUrl takes a lone surrogate, which no address can hold.
        if (!url.isValid() || !QStringView(text).isValidUtf16()) {
            throw Malformed{QStringLiteral("Invalid URL at %1.%2.").arg(path_, key)};
        }
        return url;
    }

    Malformed mismatch(const QString& key, const QString& expected) const {
        return {QStringLiteral("Expected %1 at %2.%3.").arg(expected, path_, key)};
    }

    QJsonObject object_;
    QString path_;
};

ObjectReader documentReader(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        throw Malformed{
            QStringLiteral("%1 at offset %2.").arg(error.errorString()).arg(error.offset)};
    }
    if (!document.isObject()) {
        throw Malformed{QStringLiteral("The document is not a JSON object.")};
    }
    return ObjectReader(document.object(), QStringLiteral("the top level"));
}

Release readRelease(const QJsonValue& value, qsizetype index) {
    const QString path = QStringLiteral("releases[%1]").arg(index);
    if (!value.isObject()) {
        throw Malformed{QStringLiteral("Expected an object at %1.").arg(path)};
    }
    const ObjectReader reader(value.toObject(), path);
    return Release{
        reader.text(QStringLiteral("version")),
        reader.integer(QStringLiteral("build")),
        reader.text(QStringLiteral("minimumSystemVersion")),
        reader.text(QStringLiteral("date")),
        reader.url(QStringLiteral("url")),
        reader.optionalUrl(QStringLiteral("notes")),
        reader.optionalText(QStringLiteral("sha256")),
    };
}

UpdateFeed readFeed(const ObjectReader& reader) {
    UpdateFeed feed;
    feed.schema = reader.integer(QStringLiteral("schema"));
    feed.app = reader.text(QStringLiteral("app"));
    const QJsonArray releases = reader.array(QStringLiteral("releases"));
    feed.releases.reserve(releases.size());
    for (qsizetype i = 0; i < releases.size(); ++i) {
        feed.releases.append(readRelease(releases.at(i), i));
    }
    return feed;
}

// JSON text written by hand: QJsonDocument sorts keys, the feed keeps them in field order.
QByteArray escaped(char16_t unit) {
    return "\\u" + QByteArray::number(unit, 16).rightJustified(4, '0');
}

QByteArray quoted(const QString& text) {
    QByteArray out = "\"";
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i].unicode();
        if (unit == u'"' || unit == u'\\') {
            out.append('\\').append(char(unit));
        } else if (unit < 0x20) {
            out.append(escaped(unit));
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            out.append(text.mid(i, 2).toUtf8());
            ++i;
        } else if (QChar::isSurrogate(unit)) {
            // UTF-8 cannot carry a lone surrogate that the reader accepted; the escape can.
            out.append(escaped(unit));
        } else {
            out.append(QString(QChar(unit)).toUtf8());
        }
    }
    return out.append('"');
}

QByteArray member(const char* key, const QByteArray& json) {
    return quoted(QString::fromLatin1(key)) + ':' + json;
}

// ASCII only, with delimiters as read: a '#' inside a fragment written as "%23" would read
// back as another address.
QByteArray quotedUrl(const QUrl& url) {
    return quoted(url.toString(QUrl::EncodeSpaces | QUrl::EncodeUnicode | QUrl::EncodeReserved));
}

QByteArray releaseJson(const Release& release) {
    QByteArrayList members{
        member("version", quoted(release.version)),
        member("build", QByteArray::number(release.build)),
        member("minimumSystemVersion", quoted(release.minimumSystemVersion)),
        member("date", quoted(release.date)),
        member("url", quotedUrl(release.url)),
    };
    if (release.notes) {
        members.append(member("notes", quotedUrl(*release.notes)));
    }
    if (release.sha256) {
        members.append(member("sha256", quoted(*release.sha256)));
    }
    return '{' + members.join(',') + '}';
}

} // namespace

std::variant<UpdateFeed, UpdateFeedError> UpdateFeed::decode(const QByteArray& bytes) {
    try {
        const ObjectReader reader = documentReader(bytes);
        // The schema decides how to read the rest, so nothing else is looked at before it.
        const qint64 schema = reader.integer(QStringLiteral("schema"));
        if (schema != supportedSchema) {
            return UpdateFeedError::unsupportedSchema(schema);
        }
        return readFeed(reader);
    } catch (const Malformed& malformed) {
        return UpdateFeedError::malformed(malformed.description);
    }
}

QByteArray UpdateFeed::toJson() const {
    QByteArrayList list;
    for (const Release& release : releases) {
        list.append(releaseJson(release));
    }
    const QByteArrayList members{
        member("schema", QByteArray::number(schema)),
        member("app", quoted(app)),
        member("releases", '[' + list.join(',') + ']'),
    };
    return '{' + members.join(',') + '}';
}

QList<Release> UpdateFeed::sortedReleases() const {
    QList<Release> sorted = releases;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Release& a, const Release& b) { return a.build > b.build; });
    return sorted;
}

std::optional<Release> UpdateFeed::latest() const {
    // max_element keeps the first of equal maxima.
    const auto it =
        std::max_element(releases.begin(), releases.end(),
                         [](const Release& a, const Release& b) { return a.build < b.build; });
    return it == releases.end() ? std::nullopt : std::optional(*it);
}

std::optional<Release> UpdateFeed::release(qint64 build) const {
    const auto it = std::find_if(releases.begin(), releases.end(),
                                 [build](const Release& r) { return r.build == build; });
    return it == releases.end() ? std::nullopt : std::optional(*it);
}

} // namespace brisolde
