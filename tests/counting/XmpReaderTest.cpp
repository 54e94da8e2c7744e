#include "XmpReader.h"

#include "ImageBytes.h"

#include <gtest/gtest.h>

using namespace tarnvik;

namespace {

ImageProperties::ExifAux read(std::string_view packet) {
    ImageProperties::ExifAux aux;
    XmpReader::read(packet, aux);
    return aux;
}

std::string listText(const PropertyValue& value) {
    std::string out;
    for (const PropertyValue& element : value.list) {
        out += element.type == PropertyValue::Type::number ? std::to_string(element.number)
               : element.type == PropertyValue::Type::text ? element.text
                                                           : std::string("?");
        out += ";";
    }
    return out;
}

} // namespace

TEST(XmpReader, readsTheLensInEveryForm) {
    struct Case {
        const char* name;
        std::string description;
    };
    const Case cases[] = {
        {"attributes",
         "<rdf:Description xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='EF24-70mm' "
         "aux:LensInfo='24/1 70/1 28/10 28/10'/>"},
        {"elements under another prefix",
         "<rdf:Description xmlns:a='http://ns.adobe.com/exif/1.0/aux/'><a:Lens>EF24-70mm</a:Lens>"
         "<a:LensInfo>24/1 70/1 28/10 28/10</a:LensInfo></rdf:Description>"},
        {"nested descriptions and a default namespace",
         "<rdf:Description><rdf:Description><Lens xmlns='http://ns.adobe.com/exif/1.0/aux/'>"
         "EF24-70mm</Lens></rdf:Description></rdf:Description><rdf:Description "
         "xmlns:aux='http://ns.adobe.com/exif/1.0/aux/'><aux:LensInfo><rdf:Seq><rdf:li>24/1"
         "</rdf:li><rdf:li>70</rdf:li><rdf:li>2.8</rdf:li><rdf:li>28/10</rdf:li></rdf:Seq>"
         "</aux:LensInfo></rdf:Description>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto aux = read(imagebytes::xmpPacket(c.description));
        EXPECT_EQ(aux.lensModel.text, "EF24-70mm");
        EXPECT_EQ(listText(aux.lensInfo), "24.000000;70.000000;2.800000;2.800000;");
    }
}

TEST(XmpReader, lensInfoElementsThatAreNoNumbers) {
    const auto aux =
        read(imagebytes::xmpPacket("<rdf:Description xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' "
                                   "aux:LensInfo='180/10 550/10 0/0 wide'/>"));
    EXPECT_EQ(listText(aux.lensInfo), "18.000000;55.000000;?;wide;");
}

TEST(XmpReader, onlyFillsWhatIsMissing) {
    const std::string packet = imagebytes::xmpPacket(
        "<rdf:Description xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='first'/>"
        "<rdf:Description xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='second'/>");
    EXPECT_EQ(read(packet).lensModel.text, "first");
    ImageProperties::ExifAux aux;
    aux.lensModel = PropertyValue::ofText("from Exif");
    XmpReader::read(packet, aux);
    EXPECT_EQ(aux.lensModel.text, "from Exif");
}

TEST(XmpReader, badInputKeepsWhatWasReadAndExpandsNoEntities) {
    EXPECT_EQ(read("<a xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' aux:Lens='kept'><b></a>")
                  .lensModel.text,
              "kept");
    EXPECT_TRUE(read("").lensModel.isMissing());
    EXPECT_TRUE(read(std::string("\0\0<x", 4)).lensModel.isMissing());
    const auto withDoctype = read(
        "<!DOCTYPE a [<!ENTITY e 'expanded'>]><a xmlns:aux='http://ns.adobe.com/exif/1.0/aux/' "
        "aux:Lens='&e;'/>");
    EXPECT_TRUE(withDoctype.lensModel.isMissing());
}
