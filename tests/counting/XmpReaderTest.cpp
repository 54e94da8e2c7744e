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

// Packets are read by a reader of their own where they keep to plain XMP, by expat otherwise;
// either way each gives what expat gives, up to the first fault.
TEST(XmpReader, readsWhatExpatReadsUpToTheFirstFault) {
    const std::string bind = " xmlns:aux='http://ns.adobe.com/exif/1.0/aux/'";
    struct Case {
        const char* name;
        std::string description;
        const char* lens; // nullptr: none read
    };
    const Case cases[] = {
        {"references and line ends in a value",
         "<rdf:Description" + bind + " aux:Lens='a&#10;b&#x9;c\td\r\ne&lt;&amp;&quot;&apos;'/>",
         "a\nb\tc d e<&\"'"},
        {"references and line ends in text",
         "<rdf:Description" + bind +
             "><aux:Lens>a&#10;b\r\nc\rd &gt; &#x20AC;</aux:Lens>"
             "</rdf:Description>",
         "a\nb\nc\nd > \xE2\x82\xAC"},
        {"the default item of an alternative, around comments and instructions",
         "<!-- lens --><rdf:Description" + bind +
             "><aux:Lens><?pi data?><rdf:Alt><rdf:li "
             "xml:lang='x-default'>Objectif \xC3\xA9</rdf:li>"
             "</rdf:Alt></aux:Lens></rdf:Description>",
         "Objectif \xC3\xA9"},
        {"a CDATA section",
         "<rdf:Description" + bind +
             "><aux:Lens><![CDATA[a<b]]></aux:Lens>"
             "</rdf:Description>",
         "a<b"},
        {"a prefix bound to the namespace twice",
         "<rdf:Description xmlns:a='http://ns.adobe.com/exif/1.0/aux/'><rdf:Description" + bind +
             " a:Lens='x'/></rdf:Description>",
         "x"},
        {"the aux prefix bound elsewhere",
         "<rdf:Description xmlns:aux='urn:other' aux:Lens='x'/><rdf:Description" + bind +
             " aux:Lens='y'/>",
         "y"},
        {"a fault after the lens", "<rdf:Description" + bind + " aux:Lens='kept'/><a>\xFF</a>",
         "kept"},
        {"an unknown prefix before the lens", "<p:a/><rdf:Description" + bind + " aux:Lens='x'/>",
         nullptr},
        {"bytes that are no UTF-8 before the lens",
         "<a>\xC0\xAF</a><rdf:Description" + bind + " aux:Lens='x'/>", nullptr},
        {"an undefined entity before the lens",
         "<a>&nbsp;</a><rdf:Description" + bind + " aux:Lens='x'/>", nullptr},
        {"the same attribute twice", "<rdf:Description" + bind + " aux:Lens='x' aux:Lens='y'/>",
         nullptr},
        {"attributes without space between them",
         "<rdf:Description" + bind + " aux:Lens='x'aux:LensInfo='1 2 3 4'/>", nullptr},
        {"a namespace holding expat's separator",
         "<rdf:Description xmlns:b='urn:a|b'" + bind + " aux:Lens='x'/>", nullptr},
        {"a second root", "</rdf:RDF></x:xmpmeta><rdf:Description" + bind + " aux:Lens='x'/>",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto aux = read(imagebytes::xmpPacket(c.description));
        if (c.lens) {
            EXPECT_EQ(aux.lensModel.text, c.lens);
        } else {
            EXPECT_TRUE(aux.lensModel.isMissing()) << aux.lensModel.text;
        }
    }
}
