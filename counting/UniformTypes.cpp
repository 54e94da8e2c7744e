#include "UniformTypes.h"

#include <algorithm>
#include <array>

namespace tarnvik::UniformTypes {
namespace {

struct Entry {
    std::string_view identifier;
    std::string_view mimeType;
};

// The picture and movie types that cameras, phones and Photos produce. Raw formats get the
// MIME types that their makers and the usual registries use.
constexpr std::array<Entry, 53> mimeTypes{{
    {"com.adobe.flash.video", "video/x-flv"},
    {"com.adobe.photoshop-image", "image/vnd.adobe.photoshop"},
    {"com.adobe.raw-image", "image/x-adobe-dng"},
    {"com.apple.m4v-video", "video/x-m4v"},
    {"com.apple.quicktime-movie", "video/quicktime"},
    {"com.canon.cr2-raw-image", "image/x-canon-cr2"},
    {"com.canon.cr3-raw-image", "image/x-canon-cr3"},
    {"com.canon.crw-raw-image", "image/x-canon-crw"},
    {"com.compuserve.gif", "image/gif"},
    {"com.epson.raw-image", "image/x-epson-erf"},
    {"com.fuji.raw-image", "image/x-fuji-raf"},
    {"com.hasselblad.3fr-raw-image", "image/x-hasselblad-3fr"},
    {"com.hasselblad.fff-raw-image", "image/x-hasselblad-fff"},
    {"com.kodak.raw-image", "image/x-kodak-dcr"},
    {"com.konicaminolta.raw-image", "image/x-minolta-mrw"},
    {"com.leafamerica.raw-image", "image/x-leaf-mos"},
    {"com.leica.rwl-raw-image", "image/x-leica-rwl"},
    {"com.mamiya.raw-image", "image/x-mamiya-mef"},
    {"com.microsoft.advanced-systems-format", "video/x-ms-asf"},
    {"com.microsoft.bmp", "image/bmp"},
    {"com.microsoft.ico", "image/vnd.microsoft.icon"},
    {"com.microsoft.windows-media-wmv", "video/x-ms-wmv"},
    {"com.nikon.nrw-raw-image", "image/x-nikon-nrw"},
    {"com.nikon.raw-image", "image/x-nikon-nef"},
    {"com.olympus.raw-image", "image/x-olympus-orf"},
    {"com.panasonic.raw-image", "image/x-panasonic-raw"},
    {"com.panasonic.rw2-raw-image", "image/x-panasonic-rw2"},
    {"com.pentax.raw-image", "image/x-pentax-pef"},
    {"com.phaseone.raw-image", "image/x-phaseone-iiq"},
    {"com.samsung.raw-image", "image/x-samsung-srw"},
    {"com.sigma.raw-image", "image/x-sigma-x3f"},
    {"com.sony.arw-raw-image", "image/x-sony-arw"},
    {"com.sony.raw-image", "image/x-sony-srf"},
    {"com.sony.sr2-raw-image", "image/x-sony-sr2"},
    {"org.webmproject.webm", "video/webm"},
    {"org.webmproject.webp", "image/webp"},
    {"public.3gpp", "video/3gpp"},
    {"public.3gpp2", "video/3gpp2"},
    {"public.avci", "image/avci"},
    {"public.avi", "video/avi"},
    {"public.avif", "image/avif"},
    {"public.dv-movie", "video/x-dv"},
    {"public.heic", "image/heic"},
    {"public.heics", "image/heic-sequence"},
    {"public.heif", "image/heif"},
    {"public.jpeg", "image/jpeg"},
    {"public.jpeg-2000", "image/jp2"},
    {"public.jpeg-xl", "image/jxl"},
    {"public.mpeg", "video/mpeg"},
    {"public.mpeg-2-video", "video/mpeg2"},
    {"public.mpeg-4", "video/mp4"},
    {"public.png", "image/png"},
    {"public.tiff", "image/tiff"},
}};

constexpr char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// One pass to the first difference: identifiers share long prefixes ("com.", "public.").
constexpr bool lessIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (const char x = asciiLower(a[i]), y = asciiLower(b[i]); x != y) {
            return x < y;
        }
    }
    return a.size() < b.size();
}

static_assert(std::is_sorted(mimeTypes.begin(), mimeTypes.end(),
                             [](const Entry& a, const Entry& b) {
                                 return lessIgnoringCase(a.identifier, b.identifier);
                             }),
              "the lookup is a binary search");

constexpr bool isCapital(char c) {
    return c >= 'A' && c <= 'Z';
}

// So the table is in plain text order too, and a key without capitals can be looked up with
// plain comparisons: the same entry, found with a fraction of the work.
static_assert(std::ranges::none_of(mimeTypes,
                                   [](const Entry& entry) {
                                       return std::ranges::any_of(entry.identifier, isCapital);
                                   }),
              "identifiers are written in lower case");

} // namespace

std::optional<std::string_view> preferredMimeType(std::string_view identifier) {
    const auto entry = std::ranges::any_of(identifier, isCapital)
                           ? std::lower_bound(mimeTypes.begin(), mimeTypes.end(), identifier,
                                              [](const Entry& e, std::string_view key) {
                                                  return lessIgnoringCase(e.identifier, key);
                                              })
                           : std::lower_bound(mimeTypes.begin(), mimeTypes.end(), identifier,
                                              [](const Entry& e, std::string_view key) {
                                                  return e.identifier < key;
                                              });
    if (entry == mimeTypes.end() || lessIgnoringCase(identifier, entry->identifier))
        return std::nullopt;
    return entry->mimeType;
}

} // namespace tarnvik::UniformTypes
