#include "TextReport.h"

#include "TextRules.h"

#include <algorithm>
#include <vector>

namespace tarnvik::TextReport {
namespace {

constexpr std::size_t labelWidth = 62;
constexpr std::size_t lensLabelWidth = 59;

// Pads by UTF-8 bytes, so a label with non-ASCII characters ends up visibly shorter.
std::string filled(std::string_view label, std::size_t width) {
    std::string out(label);
    if (out.size() < width) {
        out.append(width - out.size(), ' ');
    }
    return out;
}

// Right-aligned in seven columns; longer numbers are not cut.
std::string numberField(std::int64_t value) {
    std::string digits = std::to_string(value);
    if (digits.size() <= 6) {
        digits.insert(0, 7 - digits.size(), ' ');
    }
    return digits;
}

std::string videoSuffix(std::int64_t videos) {
    return videos > 0 ? " (" + std::to_string(videos) + " videos)" : " ";
}

std::string countLine(std::string_view label, std::int64_t count) {
    return filled(label, labelWidth) + " " + numberField(count);
}

std::string quoted(std::string_view value) {
    std::string out = "\"";
    for (char c : value) {
        out += c;
        if (c == '"') {
            out += '"';
        }
    }
    return out + "\"";
}

std::string joinedLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines) {
        out += line;
        out += '\n';
    }
    return out;
}

} // namespace

std::string text(const Aggregation& aggregation) {
    std::vector<std::string> lines;
    for (const auto& camera : aggregation.cameras) {
        if (&camera != &aggregation.cameras.front()) {
            lines.emplace_back();
        }
        lines.push_back(countLine(camera.name, camera.total()));
        for (const auto& lens : camera.lenses) {
            lines.push_back("   " + filled(lens.name, lensLabelWidth) + " " +
                            numberField(lens.total()) + videoSuffix(lens.videos));
        }
    }
    lines.emplace_back();
    lines.push_back(countLine("Total with camera data", aggregation.total()));
    if (const auto noCamera = aggregation.noCameraPhotos + aggregation.noCameraVideos;
        noCamera > 0) {
        lines.push_back(countLine("No camera data (screenshots, saved images…)", noCamera) +
                        videoSuffix(aggregation.noCameraVideos));
    }
    if (aggregation.livePhotoClips > 0) {
        lines.push_back(countLine("Live Photo clips (not counted, still already counted)",
                                  aggregation.livePhotoClips));
    }
    lines.push_back(countLine("Files scanned", aggregation.scanned));
    return joinedLines(lines);
}

std::string csv(const Aggregation& aggregation) {
    std::vector<std::string> lines{"camera,lens,photos,videos,first,last"};
    for (const auto& camera : aggregation.cameras) {
        for (const auto& lens : camera.lenses) {
            lines.push_back(quoted(camera.name) + "," + quoted(lens.name) + "," +
                            std::to_string(lens.photos) + "," + std::to_string(lens.videos) + "," +
                            day(lens.firstDate) + "," + day(lens.lastDate));
        }
    }
    if (aggregation.noCameraPhotos + aggregation.noCameraVideos > 0) {
        lines.push_back(quoted("No camera data") + ",," +
                        std::to_string(aggregation.noCameraPhotos) + "," +
                        std::to_string(aggregation.noCameraVideos) + ",,");
    }
    return joinedLines(lines);
}

std::string day(std::string_view date) {
    const std::string_view rest = text::droppingCharacters(date, 10);
    const std::string_view first = date.substr(0, date.size() - rest.size());
    if (rest.empty() && text::characterCount(first) < 10) {
        return {};
    }
    std::string out(first);
    std::replace(out.begin(), out.end(), ':', '-');
    return out;
}

} // namespace tarnvik::TextReport
