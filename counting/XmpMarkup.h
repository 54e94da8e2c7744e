#pragma once

#include "XmpEvents.h"

#include <string_view>

namespace tarnvik::xmp {

// Reads the markup of a packet directly, where it keeps to what XMP writers produce: UTF-8, no
// XML declaration, document type or CDATA section, ASCII names, XML's own references. Gives
// `events` exactly what expat would, and nothing but that; false, part way, when the packet
// holds anything else or anything that is not well-formed before the events are finished: the
// packet is then for expat to read.
bool readMarkup(std::string_view packet, Events& events);

} // namespace tarnvik::xmp
