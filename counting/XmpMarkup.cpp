#include "XmpMarkup.h"

#include "TextRules.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tarnvik::xmp {
namespace {

constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNamespace = "http://www.w3.org/2000/xmlns/";

// What each byte is in markup; bytes of no class are none of these.
enum CharClass : std::uint16_t {
    kSpace = 1 << 0, // a space, tab, line feed or carriage return
    kNameStart = 1 << 1,
    kNameChar = 1 << 2,
    kColon = 1 << 3,
    kControl = 1 << 4, // a control character XML does not allow
    kReference = 1 << 5,
    kReturn = 1 << 6,
    kTabOrLine = 1 << 7,
    kBracket = 1 << 8, // "]", which may begin "]]>"
    kLess = 1 << 9,
    kBar = 1 << 10,
    kInvalid = 1 << 11, // not UTF-8 of characters XML allows
};

constexpr std::array<std::uint16_t, 256> kCharClasses = [] {
    std::array<std::uint16_t, 256> classes{};
    for (int c = 0; c < 0x20; ++c) {
        classes[std::size_t(c)] = kControl;
    }
    classes[' '] = kSpace;
    classes['\t'] = classes['\n'] = kSpace | kTabOrLine;
    classes['\r'] = kSpace | kReturn;
    for (int c = 0; c < 26; ++c) {
        classes[std::size_t('a' + c)] = classes[std::size_t('A' + c)] = kNameStart | kNameChar;
    }
    classes['_'] = kNameStart | kNameChar;
    for (const char c : {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '-', '.'}) {
        classes[std::size_t(c)] = kNameChar;
    }
    classes[':'] = kColon;
    classes['&'] = kReference;
    classes[']'] = kBracket;
    classes['<'] = kLess;
    classes['|'] = kBar;
    return classes;
}();

bool is(char c, std::uint16_t charClass) {
    return (kCharClasses[static_cast<unsigned char>(c)] & charClass) != 0;
}

bool isSpace(char c) {
    return is(c, kSpace);
}

// A name without a colon, in ASCII.
bool isPlainName(std::string_view name) {
    return !name.empty() && is(name.front(), kNameStart) &&
           std::all_of(name.begin() + 1, name.end(), [](char c) { return is(c, kNameChar); });
}

// The length of the UTF-8 sequence of one character XML allows at `byte`; 0 for none.
int characterLength(const unsigned char* byte, const unsigned char* end) {
    const unsigned char lead = *byte;
    const int length = lead >= 0xC2 && lead <= 0xDF   ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                      : 0;
    if (length == 0 || end - byte < length) {
        return 0;
    }
    // The second byte's range keeps out overlong forms, surrogates and values past U+10FFFF.
    const unsigned char second = byte[1];
    const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
    if (second < low || second > high ||
        !std::all_of(byte + 2, byte + length, [](unsigned char c) { return (c >> 6) == 2; })) {
        return 0;
    }
    // U+FFFE and U+FFFF are no characters.
    return lead == 0xEF && second == 0xBF && byte[2] >= 0xBE ? 0 : length;
}

// The classes of the bytes of a text, with kInvalid (or kControl) when it is not UTF-8 of
// characters that XML allows.
std::uint16_t classesOf(std::string_view text) {
    const auto* byte = reinterpret_cast<const unsigned char*>(text.data());
    const auto* end = byte + text.size();
    std::uint16_t classes = 0;
    while (byte < end) {
        if (*byte < 0x80) {
            classes |= kCharClasses[*byte++];
        } else if (const int length = characterLength(byte, end); length > 0) {
            byte += length;
        } else {
            return kInvalid;
        }
    }
    return classes;
}

bool isXmlText(std::string_view text) {
    return (classesOf(text) & (kInvalid | kControl)) == 0;
}

// The character of a reference's name ("amp", "#38", "#x26"); false for any other name.
bool appendReference(std::string& out, std::string_view name) {
    constexpr std::pair<std::string_view, char> kPredefined[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto& [entity, character] : kPredefined) {
        if (name == entity) {
            out += character;
            return true;
        }
    }
    if (name.size() < 2 || name.front() != '#') {
        return false;
    }
    const bool hex = name[1] == 'x';
    const std::string_view digits = name.substr(hex ? 2 : 1);
    if (digits.empty() || digits.size() > 8) {
        return false;
    }
    std::uint32_t code = 0;
    for (const char c : digits) {
        const int digit = c >= '0' && c <= '9'          ? c - '0'
                          : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                        : -1;
        if (digit < 0) {
            return false;
        }
        code = code * (hex ? 16 : 10) + std::uint32_t(digit);
    }
    const bool allowed = code == 0x9 || code == 0xA || code == 0xD ||
                         (code >= 0x20 && code <= 0xD7FF) || (code >= 0xE000 && code <= 0xFFFD) ||
                         (code >= 0x10000 && code <= 0x10FFFF);
    if (allowed) {
        text::appendUtf8(out, code);
    }
    return allowed;
}

// The text of character data or of an attribute's value, its references replaced and its line
// ends made "\n" (in a value, every white space character a space), as expat gives it; false
// when a reference is not one of XML's own.
bool decode(std::string_view raw, bool isValue, std::string& out) {
    out.clear();
    for (std::size_t at = 0; at < raw.size(); ++at) {
        const char c = raw[at];
        if (c == '&') {
            const std::size_t end = raw.find(';', at);
            if (end == std::string_view::npos ||
                !appendReference(out, raw.substr(at + 1, end - at - 1))) {
                return false;
            }
            at = end;
        } else if (c == '\r' || (isValue && (c == '\n' || c == '\t'))) {
            out += isValue ? ' ' : '\n';
            at += c == '\r' && at + 1 < raw.size() && raw[at + 1] == '\n' ? 1 : 0;
        } else {
            out += c;
        }
    }
    return true;
}

// One pass over the packet, each tag read whole before its events are given.
class MarkupReader {
public:
    MarkupReader(std::string_view packet, Events& events) : packet_(packet), events_(events) {}

    bool read() {
        // Expat takes a leading byte order mark as one.
        at_ = packet_.starts_with("\xEF\xBB\xBF") ? 3 : 0;
        while (!events_.finished() && !rootEnded_) {
            if (at_ == packet_.size()) {
                return true;
            }
            if (!(packet_[at_] == '<' ? markup() : characters())) {
                return false;
            }
        }
        return true;
    }

private:
    struct Binding {
        std::string_view prefix; // empty for the default namespace
        std::string_view uri;
    };
    struct Open {
        std::string_view name;
        std::size_t bindings; // how many bindings were in scope before it
    };
    struct RawAttribute {
        std::string_view name;
        std::string_view value;
        std::uint16_t classes; // of the value's bytes
    };

    bool characters() {
        const std::size_t end = std::min(packet_.find('<', at_), packet_.size());
        const std::string_view raw = packet_.substr(at_, end - at_);
        at_ = end;
        const std::uint16_t classes = classesOf(raw);
        if ((classes & (kInvalid | kControl)) != 0 ||
            ((classes & kBracket) != 0 && raw.find("]]>") != std::string_view::npos)) {
            return false;
        }
        if (open_.empty()) {
            // Outside the root only white space may stand, and expat reports none of it.
            return std::all_of(raw.begin(), raw.end(), isSpace);
        }
        if ((classes & (kReference | kReturn)) == 0) {
            events_.text(raw);
            return true;
        }
        if (!decode(raw, false, text_)) {
            return false;
        }
        events_.text(text_);
        return true;
    }

    bool markup() {
        const std::string_view rest = packet_.substr(at_);
        if (rest.starts_with("<!--")) {
            return comment();
        }
        if (rest.starts_with("<?")) {
            return instruction();
        }
        if (rest.starts_with("</")) {
            return endTag();
        }
        return !rest.starts_with("<!") && startTag();
    }

    // The text between the opening of `open` bytes at the cursor and the next `close`, the
    // cursor moved past that; absent when the packet ends first.
    std::optional<std::string_view> between(std::size_t open, std::string_view close) {
        const std::size_t end = packet_.find(close, at_ + open);
        if (end == std::string_view::npos) {
            return std::nullopt;
        }
        const std::string_view body = packet_.substr(at_ + open, end - at_ - open);
        at_ = end + close.size();
        return body;
    }

    bool comment() {
        const auto body = between(4, "-->");
        return body && body->find("--") == std::string_view::npos && !body->ends_with('-') &&
               isXmlText(*body);
    }

    bool instruction() {
        const auto found = between(2, "?>");
        if (!found) {
            return false;
        }
        const std::string_view body = *found;
        const std::size_t nameEnd = std::min(body.find_first_of(" \t\r\n"), body.size());
        const std::string_view target = body.substr(0, nameEnd);
        // "xml" in any case is the declaration or reserved.
        const bool reserved = target.size() == 3 && (target[0] | 0x20) == 'x' &&
                              (target[1] | 0x20) == 'm' && (target[2] | 0x20) == 'l';
        return isPlainName(target) && !reserved && isXmlText(body);
    }

    // A name at the cursor, moved past it.
    std::string_view name() {
        const std::size_t start = at_;
        while (at_ < packet_.size() && is(packet_[at_], kNameChar | kColon)) {
            ++at_;
        }
        return packet_.substr(start, at_ - start);
    }

    bool skipSpace() {
        const std::size_t start = at_;
        while (at_ < packet_.size() && isSpace(packet_[at_])) {
            ++at_;
        }
        return at_ > start;
    }

    bool endTag() {
        const std::size_t tagStart = at_;
        at_ += 2;
        const std::string_view tag = name();
        skipSpace();
        if (open_.empty() || at_ == packet_.size() || packet_[at_] != '>' ||
            tag != open_.back().name) {
            return false;
        }
        ++at_;
        close(tagStart);
        return true;
    }

    // Ends the innermost open element: its end, then its bindings' ends, last first.
    void close(std::size_t tagStart) {
        events_.end();
        const std::size_t keep = open_.back().bindings;
        open_.pop_back();
        while (bindings_.size() > keep) {
            bindings_.pop_back();
            events_.unbind(tagStart);
        }
        rootEnded_ = open_.empty();
    }

    bool startTag() {
        const std::size_t tagStart = at_;
        ++at_;
        const std::string_view tag = name();
        raw_.clear();
        for (;;) {
            const bool spaced = skipSpace();
            if (at_ == packet_.size()) {
                return false;
            }
            if (packet_[at_] == '>' || packet_.substr(at_).starts_with("/>")) {
                break;
            }
            const std::string_view attributeName = name();
            skipSpace();
            if (!spaced || at_ == packet_.size() || packet_[at_] != '=') {
                return false;
            }
            ++at_;
            skipSpace();
            if (at_ == packet_.size() || (packet_[at_] != '"' && packet_[at_] != '\'')) {
                return false;
            }
            const std::size_t end = packet_.find(packet_[at_], at_ + 1);
            if (end == std::string_view::npos) {
                return false;
            }
            const std::string_view value = packet_.substr(at_ + 1, end - at_ - 1);
            at_ = end + 1;
            const std::uint16_t classes = classesOf(value);
            if ((classes & (kInvalid | kControl | kLess)) != 0) {
                return false;
            }
            raw_.push_back({attributeName, value, classes});
        }
        const bool empty = packet_[at_] == '/';
        at_ += empty ? 2 : 1;
        return element(tag, empty, tagStart);
    }

    // The start of an element whose tag was read whole: its bindings, then its start, and for
    // an empty one its end.
    bool element(std::string_view tag, bool empty, std::size_t tagStart) {
        const std::size_t bindingsBefore = bindings_.size();
        for (std::size_t i = 0; i < raw_.size(); ++i) {
            if (std::any_of(raw_.begin(), raw_.begin() + std::ptrdiff_t(i),
                            [&](const RawAttribute& a) { return a.name == raw_[i].name; })) {
                return false;
            }
            if (raw_[i].name == "xmlns" || raw_[i].name.starts_with("xmlns:")) {
                if (!declare(raw_[i])) {
                    return false;
                }
            }
        }
        Name element;
        if (!resolve(tag, true, element)) {
            return false;
        }
        attributes_.clear();
        values_.clear();
        values_.reserve(raw_.size());
        for (const RawAttribute& raw : raw_) {
            if (raw.name == "xmlns" || raw.name.starts_with("xmlns:")) {
                continue;
            }
            Attribute attribute;
            if (!resolve(raw.name, false, attribute.name) || !valueOf(raw, attribute.value)) {
                return false;
            }
            if (std::any_of(attributes_.begin(), attributes_.end(), [&](const Attribute& a) {
                    return a.name.uri == attribute.name.uri && a.name.local == attribute.name.local;
                })) {
                return false;
            }
            attributes_.push_back(attribute);
        }
        open_.push_back({tag, bindingsBefore});
        events_.start(element, attributes_);
        if (empty) {
            close(tagStart);
        }
        return true;
    }

    bool declare(const RawAttribute& attribute) {
        const std::string_view prefix =
            attribute.name.size() > 5 ? attribute.name.substr(6) : std::string_view();
        // Expat refuses a URI holding its separator.
        const bool plain = (attribute.classes & (kReference | kSpace | kBar)) == 0;
        if (!plain || (attribute.name.size() > 5 && !isPlainName(prefix)) || prefix == "xml" ||
            prefix == "xmlns" || (!prefix.empty() && attribute.value.empty()) ||
            attribute.value == kXmlNamespace || attribute.value == kXmlnsNamespace) {
            return false;
        }
        bindings_.push_back({prefix, attribute.value});
        events_.bind(attribute.value);
        return true;
    }

    // The namespace and local part of a name as written; false for a name that expat refuses
    // or this reader does not take.
    bool resolve(std::string_view written, bool isElement, Name& resolved) const {
        const std::size_t colon = written.find(':');
        if (colon == std::string_view::npos) {
            if (!isPlainName(written)) {
                return false;
            }
            resolved = {isElement ? uriOf({}) : std::string_view(), written};
            return true;
        }
        const std::string_view prefix = written.substr(0, colon);
        const std::string_view local = written.substr(colon + 1);
        if (!isPlainName(prefix) || !isPlainName(local) || prefix == "xmlns") {
            return false;
        }
        const std::string_view uri = prefix == "xml" ? kXmlNamespace : uriOf(prefix);
        resolved = {uri, local};
        return !uri.empty();
    }

    // The URI bound to a prefix in scope; empty when none is.
    std::string_view uriOf(std::string_view prefix) const {
        for (auto binding = bindings_.rbegin(); binding != bindings_.rend(); ++binding) {
            if (binding->prefix == prefix) {
                return binding->uri;
            }
        }
        return {};
    }

    bool valueOf(const RawAttribute& raw, std::string_view& value) {
        if ((raw.classes & (kReference | kReturn | kTabOrLine)) == 0) {
            value = raw.value;
            return true;
        }
        // Room reserved for every value of the tag: the views of earlier ones stay valid.
        std::string& decoded = values_.emplace_back();
        if (!decode(raw.value, true, decoded)) {
            return false;
        }
        value = decoded;
        return true;
    }

    std::string_view packet_;
    Events& events_;
    std::size_t at_ = 0;
    bool rootEnded_ = false;
    std::vector<Binding> bindings_;
    std::vector<Open> open_;
    std::vector<RawAttribute> raw_;
    std::vector<Attribute> attributes_;
    std::vector<std::string> values_; // the decoded values of the current tag
    std::string text_;                // decoded character data
};

} // namespace

bool readMarkup(std::string_view packet, Events& events) {
    return MarkupReader(packet, events).read();
}

} // namespace tarnvik::xmp
