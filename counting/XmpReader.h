#pragma once

#include "ImageProperties.h"

#include <string_view>

// The lens entries of an XMP packet: aux:Lens and aux:LensInfo, under whatever prefix the
// packet binds the namespace to, written as attributes of an rdf:Description or as elements.
namespace tarnvik::XmpReader {

// Fills the auxiliary Exif entries that are still missing from the packet; a packet that is
// not well-formed XML gives what was read before the fault.
void read(std::string_view packet, ImageProperties::ExifAux& aux);

} // namespace tarnvik::XmpReader
