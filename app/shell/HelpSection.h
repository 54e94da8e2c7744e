#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>
#include <vector>

namespace kestrana {

// One page of the manual: `slug` is its identity and the stem of its file name.
struct HelpPage {
    QString slug;
    QString title;

    bool operator==(const HelpPage&) const = default;
};

struct HelpSection {
    QString title;
    std::vector<HelpPage> pages;

    bool operator==(const HelpSection&) const = default;

    // The manual's table of contents, built anew on each call so its titles follow the
    // language installed at the time.
    static std::vector<HelpSection> all();
    static std::vector<HelpPage> allPages();
    static std::optional<HelpPage> page(const QString& slug);
};

// Where the pages live: the "help" folder of the application's resources.
QString defaultHelpFolder();

// "help-fr-" when the first of `localizations` is a translated language, else "help-".
QString helpFilePrefix(const QStringList& localizations);

// The page's file in `folder`: the edition of the preferred language, else the English one,
// else none.
std::optional<QUrl> helpFileUrl(const QString& slug, const QStringList& localizations,
                                const QString& folder = defaultHelpFolder());

// The slug of a page loaded from `url` ("…/help-fr-lenses.html" gives "lenses"); none for a
// file that is not one of the manual's pages.
std::optional<QString> helpSlug(const QUrl& url);

} // namespace kestrana
