#pragma once

#include <optional>
#include <string>
#include <string_view>

// Uniform type identifiers of pictures and movies: the type that a file name extension stands
// for, and the type of a picture told from its bytes, named as the platform's image readers
// name them ("public.jpeg", "com.canon.cr2-raw-image"…).
namespace tarnvik::ContentType {

// What a type conforms to, as far as counting cares.
enum class Conformance { image, movie };

struct ExtensionType {
    std::string_view identifier;
    Conformance conformance;
};

// The picture or movie type of a file name extension (without its dot, any case); absent
// for extensions of any other kind of file or of no known type.
std::optional<ExtensionType> forExtension(std::string_view extension);

// The preferred MIME type of a type identifier, or the identifier itself when the type has
// none (the MIME type that a picture record carries).
std::string_view mimeTypeOrIdentifier(std::string_view identifier);

// Picture formats told apart by their first bytes.
enum class Format {
    unknown,
    jpeg,
    png,
    gif,
    bmp,
    tiff, // "II*\0" or "MM\0*": a TIFF or one of the raws built on it; BigTIFF's "II+\0", "MM\0+"
    cr2,  // TIFF with "CR" after the header
    orf,  // Olympus: "IIRO", "IIRS", "MMOR"
    rw2,  // Panasonic and Leica: "IIU\0"
    iiq,  // Phase One: TIFF with "IIII" after the header
    webp,
    isoBmff, // an "ftyp" box: HEIF, AVIF, CR3, or a movie
    jpegXl,
    jpegXlContainer,
    jpeg2000,
    raf,
    mrw,
    x3f,
    crw,
    psd, // Photoshop, and its large document format
    ico,
    icns,
    openExr,
    // Told without a signature at their start (see WeakSignatures).
    tga,
    pict,
    quickTimeImage,
    xbitmap,
};

// How many leading bytes formatOf looks at.
constexpr std::size_t kSignatureLength = 32;

Format formatOf(std::string_view head);

// The type of the formats whose type their signature decides alone (empty for the others).
std::string_view identifierOf(Format format);

// The type of an ISO base media file by its major brand; empty for brands of movies.
std::string_view isoImageType(std::string_view majorBrand);

// What tells the raws built on TIFF from a plain TIFF.
struct TiffTraits {
    Format format = Format::tiff;
    std::string make;        // IFD0 Make
    bool dngVersion = false; // IFD0 has a DNGVersion tag
    bool sensorData = false; // an image directory holds raw sensor data
};

std::string_view tiffType(const TiffTraits& traits);

} // namespace tarnvik::ContentType
