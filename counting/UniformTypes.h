#pragma once

#include <optional>
#include <string_view>

// Uniform type identifiers ("public.jpeg", "com.canon.cr2-raw-image"…), the names that Photos
// and the image readers give to file types, and the MIME types they stand for.
namespace tarnvik::UniformTypes {

// The preferred MIME type of a known type identifier (compared ignoring ASCII case, as type
// identifiers are); absent for an identifier we do not know or a type without a MIME type.
std::optional<std::string_view> preferredMimeType(std::string_view identifier);

} // namespace tarnvik::UniformTypes
