#include "LocaleFormat.h"

#include <QDateTime>
#include <QLocale>
#include <map>
#include <string>
#include <unicode/numberformatter.h>
#include <unicode/reldatefmt.h>
#include <utility>

namespace kestrana::LocaleFormat {

namespace {

QString fromIcu(const icu::UnicodeString& text) {
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QDateTime localDateTime(std::chrono::system_clock::time_point time) {
    return QDateTime::fromMSecsSinceEpoch(
        std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count());
}

// Whole calendar months from `from` to the later `to`.
std::int64_t monthsBetween(const QDateTime& from, const QDateTime& to) {
    std::int64_t months = std::int64_t(to.date().year() - from.date().year()) * 12 +
                          (to.date().month() - from.date().month());
    if (months > 0 && from.addMonths(int(months)) > to) {
        --months;
    }
    return months;
}

struct Offset {
    std::int64_t value;
    URelativeDateTimeUnit unit;
};

// The largest unit that is not zero, as a calendar reads it.
Offset largestUnit(const QDateTime& from, const QDateTime& to) {
    constexpr std::int64_t minute = 60, hour = 60 * minute, day = 24 * hour, week = 7 * day;
    const std::int64_t months = monthsBetween(from, to);
    const std::int64_t seconds = from.secsTo(to);
    if (months >= 12) {
        return {months / 12, UDAT_REL_UNIT_YEAR};
    }
    if (months >= 1) {
        return {months, UDAT_REL_UNIT_MONTH};
    }
    for (const auto& [size, unit] : {std::pair{week, UDAT_REL_UNIT_WEEK},
                                     {day, UDAT_REL_UNIT_DAY},
                                     {hour, UDAT_REL_UNIT_HOUR},
                                     {minute, UDAT_REL_UNIT_MINUTE}}) {
        if (seconds >= size) {
            return {seconds / size, unit};
        }
    }
    return {seconds, UDAT_REL_UNIT_SECOND};
}

} // namespace

icu::Locale icuLocale() {
    const QLocale locale;
    if (locale.language() == QLocale::C) {
        return icu::Locale::getEnglish();
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale tagged =
        icu::Locale::forLanguageTag(locale.bcp47Name().toStdString(), status);
    return U_SUCCESS(status) ? tagged : icu::Locale::getEnglish();
}

QString grouped(std::int64_t value) {
    return QLocale().toString(qlonglong(value));
}

QString percent(double fraction, int fractionDigits) {
    // Making a formatter costs far more than formatting with it, and a table formats a share for
    // each row it measures and draws: one formatter per language and number of decimals.
    thread_local std::map<std::pair<std::string, int>, icu::number::LocalizedNumberFormatter>
        formatters;
    const icu::Locale locale = icuLocale();
    auto formatter = formatters.find({locale.getName(), fractionDigits});
    if (formatter == formatters.end()) {
        formatter =
            formatters
                .emplace(std::pair{std::string(locale.getName()), fractionDigits},
                         icu::number::NumberFormatter::withLocale(locale)
                             .unit(icu::MeasureUnit::getPercent())
                             .scale(icu::number::Scale::powerOfTen(2))
                             .precision(icu::number::Precision::fixedFraction(fractionDigits)))
                .first;
    }
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString text =
        formatter->second.formatDouble(fraction, status).toString(status);
    return U_SUCCESS(status) ? fromIcu(text) : QString();
}

QString relativeDate(std::chrono::system_clock::time_point date,
                     std::chrono::system_clock::time_point now) {
    const QDateTime then = localDateTime(date), current = localDateTime(now);
    const bool past = then < current;
    const Offset offset = past ? largestUnit(then, current) : largestUnit(current, then);
    UErrorCode status = U_ZERO_ERROR;
    const icu::RelativeDateTimeFormatter formatter(icuLocale(), nullptr, UDAT_STYLE_LONG,
                                                   UDISPCTX_CAPITALIZATION_NONE, status);
    icu::UnicodeString text;
    formatter.format(double(past ? -offset.value : offset.value), offset.unit, text, status);
    return U_SUCCESS(status) ? fromIcu(text) : QString();
}

} // namespace kestrana::LocaleFormat
