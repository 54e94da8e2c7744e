#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The events of a namespace-aware parse of an XMP packet, as expat gives them.
namespace tarnvik::xmp {

// An element or attribute name with its prefix resolved: the namespace's URI (empty for none)
// and the local part.
struct Name {
    std::string_view uri;
    std::string_view local;

    bool is(std::string_view namespaceUri, std::string_view localName) const {
        return uri == namespaceUri && local == localName;
    }
};

// An attribute other than a namespace declaration, its value as the document means it.
struct Attribute {
    Name name;
    std::string_view value;
};

// Receives the events in document order: the bindings an element makes before its start, and
// their ends, last first, after its end. A fault in the packet ends the events where it stands.
class Events {
public:
    virtual ~Events() = default;

    // Nothing further in the packet can matter, so the parse may end.
    virtual bool finished() const = 0;
    virtual void start(const Name& name, std::span<const Attribute> attributes) = 0;
    virtual void end() = 0;
    // Character data within an element, possibly in several pieces.
    virtual void text(std::string_view text) = 0;
    // A prefix, or the default namespace, bound to `uri` (empty for no namespace).
    virtual void bind(std::string_view uri) = 0;
    // The end of the innermost binding, at byte `at` of the packet.
    virtual void unbind(std::size_t at) = 0;
};

} // namespace tarnvik::xmp
