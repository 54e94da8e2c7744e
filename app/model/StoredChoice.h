#pragma once

#include <QSettings>
#include <QString>
#include <QVariantMap>
#include <array>
#include <optional>
#include <utility>

namespace kestrana {

// The settings enumerations are stored as the text of their case. Each one specialises
// StoredChoice with its cases in order; these helpers read and write them uniformly.
template <typename Choice> struct StoredChoice;

template <typename Choice> constexpr const auto& allCases() {
    return StoredChoice<Choice>::cases;
}

template <typename Choice> QString storedText(Choice choice) {
    for (const auto& [value, text] : StoredChoice<Choice>::cases) {
        if (value == choice) {
            return QString::fromLatin1(text);
        }
    }
    return {};
}

// The case whose stored text equals `text` exactly (case-sensitive), or nothing.
template <typename Choice> std::optional<Choice> choiceFromStoredText(const QString& text) {
    for (const auto& [value, stored] : StoredChoice<Choice>::cases) {
        if (text == QLatin1StringView(stored)) {
            return value;
        }
    }
    return std::nullopt;
}

// A stored text that names no case (or no stored value at all) reads as the default.
template <typename Choice, typename Settings> Choice readChoice(const Settings& settings) {
    const QString text = settings.value(QLatin1StringView(StoredChoice<Choice>::key)).toString();
    return choiceFromStoredText<Choice>(text).value_or(StoredChoice<Choice>::defaultCase);
}

template <typename Choice> void writeChoice(QVariantMap& values, Choice choice) {
    values.insert(QLatin1StringView(StoredChoice<Choice>::key), storedText(choice));
}

} // namespace kestrana
