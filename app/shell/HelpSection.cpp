#include "HelpSection.h"

#include "Translations.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace kestrana {

namespace {

// A text to translate in the context "HelpSection", with its translator comment.
struct Text {
    const char* source;
    const char* comment;
};

struct PageEntry {
    const char* slug;
    Text title;
};

struct SectionEntry {
    Text title;
    std::vector<PageEntry> pages;
};

const std::vector<SectionEntry> contents{
    {QT_TRANSLATE_NOOP3("HelpSection", "Start", "Help section"),
     {{"index", {QT_TRANSLATE_NOOP("HelpSection", "Kestrana Help"), nullptr}},
      {"getting-started", QT_TRANSLATE_NOOP3("HelpSection", "Getting started", "Help chapter")},
      {"documents", QT_TRANSLATE_NOOP3("HelpSection", "Documents", "Help chapter")}}},
    {QT_TRANSLATE_NOOP3("HelpSection", "The three views", "Help section"),
     {{"lenses", {QT_TRANSLATE_NOOP("HelpSection", "Lenses"), nullptr}},
      {"families", {QT_TRANSLATE_NOOP("HelpSection", "Families"), nullptr}},
      {"years", {QT_TRANSLATE_NOOP("HelpSection", "Years"), nullptr}}}},
    {QT_TRANSLATE_NOOP3("HelpSection", "Understanding the numbers", "Help section"),
     {{"cameras-and-lenses",
       QT_TRANSLATE_NOOP3("HelpSection", "Cameras and lenses", "Help chapter")},
      {"what-is-counted", QT_TRANSLATE_NOOP3("HelpSection", "What is counted", "Help chapter")},
      {"exporting", QT_TRANSLATE_NOOP3("HelpSection", "Exporting", "Help chapter")}}},
    {QT_TRANSLATE_NOOP3("HelpSection", "Reference", "Help section"),
     {{"settings", QT_TRANSLATE_NOOP3("HelpSection", "Settings", "Help chapter")},
      {"menus", QT_TRANSLATE_NOOP3("HelpSection", "Menus", "Help chapter")},
      {"shortcuts", QT_TRANSLATE_NOOP3("HelpSection", "Keyboard shortcuts", "Help chapter")},
      {"troubleshooting", QT_TRANSLATE_NOOP3("HelpSection", "Troubleshooting", "Help chapter")},
      {"about", QT_TRANSLATE_NOOP3("HelpSection", "About Kestrana", "Help chapter")}}},
};

QString translated(const Text& text) {
    return QCoreApplication::translate("HelpSection", text.source, text.comment);
}

QUrl urlOfFile(const QString& path) {
    // Resource paths (":/help/…") become qrc URLs, which QTextBrowser reads back.
    if (path.startsWith(QLatin1String(":/"))) {
        return QUrl(QStringLiteral("qrc") + path);
    }
    return QUrl::fromLocalFile(path);
}

std::optional<QUrl> existingFile(const QString& folder, const QString& name) {
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".html");
    if (!QFileInfo(path).isFile()) {
        return std::nullopt;
    }
    return urlOfFile(path);
}

} // namespace

std::vector<HelpSection> HelpSection::all() {
    std::vector<HelpSection> sections;
    for (const SectionEntry& entry : contents) {
        HelpSection section{translated(entry.title), {}};
        for (const PageEntry& page : entry.pages) {
            section.pages.push_back({QLatin1StringView(page.slug), translated(page.title)});
        }
        sections.push_back(std::move(section));
    }
    return sections;
}

std::vector<HelpPage> HelpSection::allPages() {
    std::vector<HelpPage> pages;
    for (const HelpSection& section : all()) {
        pages.insert(pages.end(), section.pages.begin(), section.pages.end());
    }
    return pages;
}

std::optional<HelpPage> HelpSection::page(const QString& slug) {
    for (HelpPage& page : allPages()) {
        if (page.slug == slug) {
            return std::move(page);
        }
    }
    return std::nullopt;
}

QString defaultHelpFolder() {
    return QStringLiteral(":/help");
}

QString helpFilePrefix(const QStringList& localizations) {
    const QString language =
        localizations.isEmpty() ? QStringLiteral("en") : languageCode(localizations.first());
    if (translatedLanguages().contains(language)) {
        return QStringLiteral("help-") + language + QLatin1Char('-');
    }
    return QStringLiteral("help-");
}

std::optional<QUrl> helpFileUrl(const QString& slug, const QStringList& localizations,
                                const QString& folder) {
    if (auto url = existingFile(folder, helpFilePrefix(localizations) + slug)) {
        return url;
    }
    return existingFile(folder, QStringLiteral("help-") + slug);
}

std::optional<QString> helpSlug(const QUrl& url) {
    const QString fileName = url.fileName();
    const QString html = QStringLiteral(".html");
    const QString prefix = QStringLiteral("help-");
    if (!fileName.endsWith(html) || !fileName.startsWith(prefix)) {
        return std::nullopt;
    }
    QString stem = fileName.sliced(prefix.size(), fileName.size() - prefix.size() - html.size());
    if (stem.startsWith(QLatin1String("fr-"))) {
        stem.remove(0, 3);
    }
    if (const auto page = HelpSection::page(stem)) {
        return page->slug;
    }
    return std::nullopt;
}

} // namespace kestrana
