#pragma once

#include <QString>
#include <QStringList>

// The documents opened or saved lately, newest first, for File > Open Recent. Kept in the
// application's settings under "recentDocuments".
namespace kestrana::RecentDocuments {

inline constexpr int maximumCount = 10;
// The settings key of the list.
inline constexpr const char* settingsKey = "recentDocuments";

// The remembered documents that still exist.
QStringList paths();
void add(const QString& path);
void clear();

} // namespace kestrana::RecentDocuments
