#include "FamilyClassifier.h"

#include "JsonFields.h"
#include "RecordBuilder.h"

#include <cmath>
#include <gtest/gtest.h>

namespace tarnvik {
namespace {

TEST(Family, StoredTextsRoundTripInCaseOrder) {
    const std::vector<std::string_view> expected{"ultraWide", "wide",   "normal", "tele",
                                                 "superTele", "selfie", "unknown"};
    ASSERT_EQ(allFamilies.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(rawValue(allFamilies[i]), expected[i]);
        EXPECT_EQ(familyFromRawValue(expected[i]), allFamilies[i]);
        if (i > 0) {
            EXPECT_LT(allFamilies[i - 1], allFamilies[i]);
        }
    }
    EXPECT_EQ(familyFromRawValue("Wide"), std::nullopt);
    EXPECT_EQ(familyFromRawValue(""), std::nullopt);
    EXPECT_EQ(displayName(Family::superTele), "Super Tele");
    EXPECT_EQ(rangeDescription(Family::normal), "36 to 69 mm");
}

TEST(Family, JsonFormIsTheStoredText) {
    rapidjson::Document document;
    json::parse(R"(["superTele", "selfie", "Wide", "", 3, null])", document);
    EXPECT_EQ(familyFromJson(document[0]), Family::superTele);
    EXPECT_EQ(familyFromJson(document[1]), Family::selfie);
    for (rapidjson::SizeType i = 2; i < document.Size(); ++i) {
        EXPECT_THROW(familyFromJson(document[i]), DecodingError) << i;
    }
}

TEST(FamilyClassifier, BoundariesOfTheEquivalentFocalLength) {
    const std::vector<std::pair<std::int64_t, Family>> cases{
        {-5, Family::ultraWide},  {0, Family::ultraWide},  {20, Family::ultraWide},
        {21, Family::wide},       {35, Family::wide},      {36, Family::normal},
        {69, Family::normal},     {70, Family::tele},      {199, Family::tele},
        {200, Family::superTele}, {800, Family::superTele}};
    for (const auto& [millimetres, family] : cases) {
        EXPECT_EQ(FamilyClassifier::familyForEquivalentFocalLength(millimetres), family)
            << millimetres;
    }
}

struct Case {
    const char* what;
    MediaRecord record;
    std::optional<std::int64_t> equivalent;
    Family family;
};

Rec apple(std::string lensModel) {
    return Rec("", "Apple", "iPhone 12").lens(lensModel);
}
Rec model(std::string name) {
    return Rec("", "", name);
}

TEST(FamilyClassifier, ClassifiesRecords) {
    const std::string back = "iPhone 12 back dual wide camera 4.2mm f/1.6";
    const std::string front = "iPhone 12 front TrueDepth camera 2.71mm f/2.2";
    const std::vector<Case> cases{
        {"35 mm value wins", model("X").focal(50).f35(120), 120, Family::tele},
        {"35 mm value of 0 is ignored", model("NIKON D70").focal(18).f35(0), 27, Family::wide},
        {"crop factor, rounded", model("NIKON D70").focal(18), 27, Family::wide},
        {"crop factor, half away from zero", model("X100T").focal(23), 35, Family::wide},
        {"crop table is exact", model("NIKON D70s").focal(18), {}, Family::unknown},
        {"crop key in another canonical form (KELVIN SIGN)", model("NI\u212AON D70").focal(18), 27,
         Family::wide},
        {"crop table is case-sensitive", model("Nikon D70").focal(18), {}, Family::unknown},
        {"no focal data", model("NIKON D70"), {}, Family::unknown},
        {"negative focal length", model("NIKON D70").focal(-3), {}, Family::unknown},
        {"NaN focal length", model("NIKON D70").focal(std::nan("")), {}, Family::unknown},
        {"Apple back camera", apple(back).focal(4.2), 30, Family::wide},
        {"Apple back camera without focal length", apple(back), {}, Family::unknown},
        {"Apple front camera", apple(front).focal(2.71).f35(26), 26, Family::selfie},
        {"Apple lens text on another make",
         Rec("", "Canon", "X").lens(back).focal(4.2),
         {},
         Family::unknown},
        {"Apple lens text in lensInfo",
         Rec("", "APPLE", "X").lensInfo(front).focal(2.71),
         {},
         Family::selfie},
        {"huge crop product", model("E775").focal(1e300), {}, Family::unknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FamilyClassifier::equivalentFocalLength(c.record), c.equivalent) << c.what;
        EXPECT_EQ(FamilyClassifier::family(c.record), c.family) << c.what;
    }
}

TEST(FamilyClassifier, SummariesKeepFamilyOrderAndDropEmptyCounts) {
    const FamilyCounts counts{
        {Family::tele, 3}, {Family::wide, 0}, {Family::ultraWide, 2}, {Family::unknown, -1}};
    const std::vector<FamilySummary> expected{{Family::ultraWide, 2}, {Family::tele, 3}};
    EXPECT_EQ(FamilyClassifier::summaries(counts), expected);
    EXPECT_TRUE(FamilyClassifier::summaries({}).empty());
}

} // namespace
} // namespace tarnvik
