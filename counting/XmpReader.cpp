#include "XmpReader.h"

#include "TextRules.h"
#include "XmpMarkup.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <expat.h>
#include <memory>
#include <string>
#include <vector>

namespace tarnvik::XmpReader {
namespace {

// Expat joins a namespace URI and a local name with this character.
constexpr char kSeparator = '|';
constexpr std::string_view kAuxNamespace = "http://ns.adobe.com/exif/1.0/aux/";
constexpr std::string_view kRdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";
constexpr std::size_t kTextLimit = 64u << 10;
// Items kept from a list: aux:LensInfo needs four, and more than four is as wrong as forty.
constexpr std::size_t kMaxItems = 8;

// Whether the aux namespace occurs in `packet` from `from` on. glibc's memmem passes over the
// many "http://" of a packet far faster than a search for the first letter does.
bool mentionsAux(std::string_view packet, std::size_t from = 0) {
    from = std::min(from, packet.size());
    return packet.size() - from >= kAuxNamespace.size() &&
           ::memmem(packet.data() + from, packet.size() - from, kAuxNamespace.data(),
                    kAuxNamespace.size()) != nullptr;
}

// One number of aux:LensInfo: a rational "28/10", a decimal, or a word kept as text.
PropertyValue lensInfoElement(std::string_view token) {
    if (const auto slash = token.find('/'); slash != std::string_view::npos) {
        const auto numerator = text::parseDouble(token.substr(0, slash));
        const auto denominator = text::parseDouble(token.substr(slash + 1));
        if (numerator && denominator) {
            return *denominator == 0 ? PropertyValue::ofOther()
                                     : PropertyValue::ofNumber(*numerator / *denominator);
        }
    }
    if (const auto number = text::parseDouble(token)) {
        return PropertyValue::ofNumber(*number);
    }
    return PropertyValue::ofText(std::string(token));
}

PropertyValue lensInfoValue(const std::vector<std::string>& tokens) {
    std::vector<PropertyValue> elements;
    for (const std::string& token : tokens) {
        elements.push_back(lensInfoElement(text::trimmed(token)));
    }
    return PropertyValue::ofList(std::move(elements));
}

std::vector<std::string> splitAtWhitespace(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t start = 0;
    while (start < text.size() && tokens.size() < kMaxItems) {
        const std::size_t end = std::min(text.find_first_of(" \t\r\n", start), text.size());
        if (end > start) {
            tokens.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return tokens;
}

// The lens entries gathered from the events of one parse, whichever parser gives them.
class Collector final : public xmp::Events {
public:
    Collector(std::string_view packet, ImageProperties::ExifAux& aux)
        : packet_(packet), aux_(aux) {}

    // Nothing further in the packet can change the entries.
    bool finished() const override { return finished_; }

    void start(const xmp::Name& name, std::span<const xmp::Attribute> attributes) override {
        ++depth_;
        if (capture_.target) {
            if (name.is(kRdfNamespace, "li") && capture_.depth + 2 >= depth_ &&
                capture_.items.size() < kMaxItems) {
                capture_.items.emplace_back();
                capture_.inItem = true;
            }
            return;
        }
        for (const xmp::Attribute& attribute : attributes) {
            store(attribute.name, attribute.value);
        }
        if (PropertyValue* target = slotFor(name); target && target->isMissing()) {
            capture_ = Capture{target, name.local == "LensInfo", depth_, {}, {}, false};
        }
    }

    void end() override {
        if (capture_.target && depth_ == capture_.depth) {
            finishCapture();
        } else if (capture_.target) {
            capture_.inItem = false;
        }
        --depth_;
    }

    void text(std::string_view text) override {
        if (!capture_.target) {
            return;
        }
        std::string& into = capture_.inItem ? capture_.items.back() : capture_.text;
        into.append(text.substr(0, kTextLimit - std::min(kTextLimit, into.size())));
    }

    void bind(std::string_view uri) override {
        const bool isAux = uri == kAuxNamespace;
        bindings_.push_back(isAux);
        auxBindings_ += isAux ? 1 : 0;
    }

    // Once no prefix is bound to the aux namespace and the packet from `at` on never names it
    // again, nothing further can be an aux entry: most packets hold far more than the lens.
    void unbind(std::size_t at) override {
        if (bindings_.empty()) {
            return;
        }
        const bool wasAux = bindings_.back();
        bindings_.pop_back();
        if (!wasAux || --auxBindings_ > 0) {
            return;
        }
        if (!mentionsAux(packet_, at)) {
            finished_ = true;
        }
    }

private:
    // The aux element whose content is being collected.
    struct Capture {
        PropertyValue* target = nullptr;
        bool isLensInfo = false;
        int depth = 0;
        std::string text;
        std::vector<std::string> items;
        bool inItem = false;
    };

    PropertyValue* slotFor(const xmp::Name& name) {
        if (name.uri != kAuxNamespace) {
            return nullptr;
        }
        if (name.local == "Lens") {
            return &aux_.lensModel;
        }
        return name.local == "LensInfo" ? &aux_.lensInfo : nullptr;
    }

    void store(const xmp::Name& name, std::string_view value) {
        PropertyValue* target = slotFor(name);
        if (!target || !target->isMissing()) {
            return;
        }
        *target = target == &aux_.lensInfo ? lensInfoValue(splitAtWhitespace(value))
                                           : PropertyValue::ofText(std::string(value));
        finishWhenComplete();
    }

    void finishWhenComplete() {
        finished_ = finished_ || (!aux_.lensModel.isMissing() && !aux_.lensInfo.isMissing());
    }

    void finishCapture() {
        Capture done = std::move(capture_);
        capture_ = Capture{};
        if (done.items.empty()) {
            store(xmp::Name{kAuxNamespace, done.isLensInfo ? "LensInfo" : "Lens"}, done.text);
            return;
        }
        *done.target = done.isLensInfo ? lensInfoValue(done.items)
                                       : PropertyValue::ofText(std::move(done.items.front()));
        finishWhenComplete();
    }

    std::string_view packet_;
    ImageProperties::ExifAux& aux_;
    std::vector<bool> bindings_; // in scope, innermost last: whether each is the aux namespace
    int auxBindings_ = 0;
    int depth_ = 0;
    Capture capture_;
    bool finished_ = false;
};

// Any packet, through expat; a fault ends the events where it stands.
class ExpatParser {
public:
    explicit ExpatParser(xmp::Events& events) : events_(events) {}

    void parse(std::string_view packet) {
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
        if (!parser || packet.size() > std::size_t(INT_MAX)) {
            return;
        }
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &ExpatParser::onStart, &ExpatParser::onEnd);
        XML_SetCharacterDataHandler(parser_, &ExpatParser::onText);
        XML_SetNamespaceDeclHandler(parser_, &ExpatParser::onBind, &ExpatParser::onUnbind);
        // XMP has no document type; refusing one keeps entity expansion out entirely.
        XML_SetStartDoctypeDeclHandler(parser_, &ExpatParser::onDoctype);
        XML_Parse(parser_, packet.data(), int(packet.size()), XML_TRUE);
    }

private:
    static ExpatParser& of(void* self) { return *static_cast<ExpatParser*>(self); }

    static xmp::Name nameOf(std::string_view expanded) {
        const std::size_t separator = expanded.rfind(kSeparator);
        if (separator == std::string_view::npos) {
            return {{}, expanded};
        }
        return {expanded.substr(0, separator), expanded.substr(separator + 1)};
    }

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        ExpatParser& parser = of(self);
        parser.attributes_.clear();
        for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
            parser.attributes_.push_back({nameOf(attribute[0]), attribute[1]});
        }
        parser.events_.start(nameOf(name), parser.attributes_);
        parser.stopWhenFinished();
    }
    static void onEnd(void* self, const XML_Char*) {
        of(self).events_.end();
        of(self).stopWhenFinished();
    }
    static void onText(void* self, const XML_Char* text, int length) {
        of(self).events_.text(std::string_view(text, std::size_t(length)));
    }
    static void onBind(void* self, const XML_Char*, const XML_Char* uri) {
        of(self).events_.bind(uri ? uri : "");
    }
    static void onUnbind(void* self, const XML_Char*) {
        ExpatParser& parser = of(self);
        const XML_Index at = XML_GetCurrentByteIndex(parser.parser_);
        parser.events_.unbind(std::size_t(std::max<XML_Index>(at, 0)));
        parser.stopWhenFinished();
    }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        XML_StopParser(of(self).parser_, XML_FALSE);
    }

    void stopWhenFinished() {
        if (events_.finished() && !stopped_) {
            stopped_ = true;
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    xmp::Events& events_;
    XML_Parser parser_ = nullptr;
    std::vector<xmp::Attribute> attributes_;
    bool stopped_ = false;
};

} // namespace

void read(std::string_view packet, ImageProperties::ExifAux& aux) {
    // Most packets never bind the namespace; parsing them would only cost time.
    if (!mentionsAux(packet)) {
        return;
    }
    // Read directly where the packet allows, by expat otherwise; the direct reading fills a
    // copy, so that a packet left to expat starts afresh.
    ImageProperties::ExifAux read = aux;
    Collector direct(packet, read);
    if (xmp::readMarkup(packet, direct)) {
        aux = std::move(read);
        return;
    }
    Collector collector(packet, aux);
    ExpatParser(collector).parse(packet);
}

} // namespace tarnvik::XmpReader
