#include "XmpReader.h"

#include "TextRules.h"

#include <algorithm>
#include <climits>
#include <expat.h>
#include <memory>
#include <string>
#include <vector>

namespace tarnvik::XmpReader {
namespace {

// Expat joins a namespace URI and a local name with this character.
constexpr char kSeparator = '|';
constexpr std::string_view kAuxNamespace = "http://ns.adobe.com/exif/1.0/aux/";
constexpr std::string_view kAuxLens = "http://ns.adobe.com/exif/1.0/aux/|Lens";
constexpr std::string_view kAuxLensInfo = "http://ns.adobe.com/exif/1.0/aux/|LensInfo";
constexpr std::string_view kRdfItem = "http://www.w3.org/1999/02/22-rdf-syntax-ns#|li";
constexpr std::size_t kTextLimit = 64u << 10;
// Items kept from a list: aux:LensInfo needs four, and more than four is as wrong as forty.
constexpr std::size_t kMaxItems = 8;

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

class Parser {
public:
    explicit Parser(ImageProperties::ExifAux& aux) : aux_(aux) {}

    void parse(std::string_view packet) {
        packet_ = packet;
        const std::unique_ptr<XML_ParserStruct, decltype(&XML_ParserFree)> parser(
            XML_ParserCreateNS(nullptr, kSeparator), &XML_ParserFree);
        if (!parser || packet.size() > std::size_t(INT_MAX)) {
            return;
        }
        parser_ = parser.get();
        XML_SetUserData(parser_, this);
        XML_SetElementHandler(parser_, &Parser::onStart, &Parser::onEnd);
        XML_SetCharacterDataHandler(parser_, &Parser::onText);
        XML_SetNamespaceDeclHandler(parser_, &Parser::onBind, &Parser::onUnbind);
        // XMP has no document type; refusing one keeps entity expansion out entirely.
        XML_SetStartDoctypeDeclHandler(parser_, &Parser::onDoctype);
        XML_Parse(parser_, packet.data(), int(packet.size()), XML_TRUE);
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

    static void onStart(void* self, const XML_Char* name, const XML_Char** attributes) {
        static_cast<Parser*>(self)->start(name, attributes);
    }
    static void onEnd(void* self, const XML_Char*) { static_cast<Parser*>(self)->end(); }
    static void onText(void* self, const XML_Char* text, int length) {
        static_cast<Parser*>(self)->append(std::string_view(text, std::size_t(length)));
    }
    static void onBind(void* self, const XML_Char*, const XML_Char* uri) {
        static_cast<Parser*>(self)->bind(uri && uri == kAuxNamespace);
    }
    static void onUnbind(void* self, const XML_Char*) { static_cast<Parser*>(self)->unbind(); }
    static void onDoctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        XML_StopParser(static_cast<Parser*>(self)->parser_, XML_FALSE);
    }

    void start(std::string_view name, const XML_Char** attributes) {
        ++depth_;
        if (capture_.target) {
            if (name == kRdfItem && capture_.depth + 2 >= depth_ &&
                capture_.items.size() < kMaxItems) {
                capture_.items.emplace_back();
                capture_.inItem = true;
            }
            return;
        }
        for (const XML_Char** attribute = attributes; attribute[0]; attribute += 2) {
            store(attribute[0], attribute[1]);
        }
        if (PropertyValue* target = slotFor(name); target && target->isMissing()) {
            capture_ = Capture{target, name == kAuxLensInfo, depth_, {}, {}, false};
        }
    }

    void end() {
        if (capture_.target && depth_ == capture_.depth) {
            finishCapture();
        } else if (capture_.target) {
            capture_.inItem = false;
        }
        --depth_;
    }

    // Expat ends the bindings of an element in the reverse order it began them.
    void bind(bool isAux) {
        bindings_.push_back(isAux);
        auxBindings_ += isAux ? 1 : 0;
    }

    // Once no prefix is bound to the aux namespace and the rest of the packet never names it
    // again, nothing further can be an aux entry: most packets hold far more than the lens.
    void unbind() {
        if (bindings_.empty()) {
            return;
        }
        const bool wasAux = bindings_.back();
        bindings_.pop_back();
        if (!wasAux || --auxBindings_ > 0) {
            return;
        }
        const auto at = std::size_t(std::max<XML_Index>(XML_GetCurrentByteIndex(parser_), 0));
        if (packet_.find(kAuxNamespace, std::min(at, packet_.size())) == std::string_view::npos) {
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void append(std::string_view text) {
        if (!capture_.target) {
            return;
        }
        std::string& into = capture_.inItem ? capture_.items.back() : capture_.text;
        into.append(text.substr(0, kTextLimit - std::min(kTextLimit, into.size())));
    }

    PropertyValue* slotFor(std::string_view name) {
        if (name == kAuxLens) {
            return &aux_.lensModel;
        }
        return name == kAuxLensInfo ? &aux_.lensInfo : nullptr;
    }

    void store(std::string_view name, std::string_view value) {
        PropertyValue* target = slotFor(name);
        if (!target || !target->isMissing()) {
            return;
        }
        *target = name == kAuxLensInfo ? lensInfoValue(splitAtWhitespace(value))
                                       : PropertyValue::ofText(std::string(value));
        stopWhenComplete();
    }

    void stopWhenComplete() {
        if (!aux_.lensModel.isMissing() && !aux_.lensInfo.isMissing()) {
            XML_StopParser(parser_, XML_FALSE);
        }
    }

    void finishCapture() {
        Capture done = std::move(capture_);
        capture_ = Capture{};
        if (done.items.empty()) {
            store(done.isLensInfo ? kAuxLensInfo : kAuxLens, done.text);
            return;
        }
        *done.target = done.isLensInfo ? lensInfoValue(done.items)
                                       : PropertyValue::ofText(std::move(done.items.front()));
        stopWhenComplete();
    }

    ImageProperties::ExifAux& aux_;
    XML_Parser parser_ = nullptr;
    std::string_view packet_;
    std::vector<bool> bindings_; // in scope, innermost last: whether each is the aux namespace
    int auxBindings_ = 0;
    int depth_ = 0;
    Capture capture_;
};

} // namespace

void read(std::string_view packet, ImageProperties::ExifAux& aux) {
    // Most packets never bind the namespace; parsing them would only cost time.
    if (packet.find(kAuxNamespace) != std::string_view::npos) {
        Parser(aux).parse(packet);
    }
}

} // namespace tarnvik::XmpReader
