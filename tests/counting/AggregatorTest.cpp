/*
 * Tests Aggregator::aggregate and Aggregator::year against hand-built expected results. The lens
 * and camera helpers assemble expected summaries. expectAggregation compares the counters, then
 * each camera and year cell, then the whole value and its hash. A mixed library covers several
 * vendors, Apple lens texts grouped by key, Live Photo pairs and missing fields in one run. The
 * smaller tests then probe the options, the counters, Apple lens names, year parsing, first and
 * last dates, sort orders, grouping of equivalent text, and which record gives a camera its make.
 */
#include "Aggregator.h"

#include "RecordBuilder.h"
#include "SummaryPrinters.h"

#include <gtest/gtest.h>

namespace tarnvik {
namespace {

using F = Family;

constexpr const char* jpeg = "image/jpeg";
constexpr const char* heic = "image/heic";
constexpr const char* mov = "video/quicktime";
constexpr const char* mp4 = "video/mp4";

// Arguments follow the LensSummary fields in order: id, name, photo and video counts, raw lens
// texts with their counts, first and last dates, and family counts.
LensSummary lens(std::string id, std::string name, std::int64_t photos, std::int64_t videos,
                 RawStringCounts raw, std::string first, std::string last, FamilyCounts families) {
    LensSummary summary(std::move(id), std::move(name));
    summary.photos = photos;
    summary.videos = videos;
    summary.rawStrings = std::move(raw);
    summary.firstDate = std::move(first);
    summary.lastDate = std::move(last);
    summary.familyCounts = std::move(families);
    return summary;
}

CameraSummary camera(std::string name, std::string make, std::vector<LensSummary> lenses) {
    CameraSummary summary(std::move(name), std::move(make));
    summary.lenses = std::move(lenses);
    return summary;
}

// Compares piece by piece first, so a failure names the part that differs.
void expectAggregation(const Aggregation& actual, const Aggregation& expected) {
    EXPECT_EQ(actual.scanned, expected.scanned);
    EXPECT_EQ(actual.noCameraPhotos, expected.noCameraPhotos);
    EXPECT_EQ(actual.noCameraVideos, expected.noCameraVideos);
    EXPECT_EQ(actual.livePhotoClips, expected.livePhotoClips);
    // ASSERT rather than EXPECT, because the loop below indexes by the expected size and would
    // read past a shorter actual list; the whole actual value is printed on failure.
    ASSERT_EQ(actual.cameras.size(), expected.cameras.size()) << testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.cameras.size(); ++i) {
        EXPECT_EQ(actual.cameras[i], expected.cameras[i]) << "camera " << i;
    }
    ASSERT_EQ(actual.years.size(), expected.years.size()) << testing::PrintToString(actual);
    for (std::size_t i = 0; i < expected.years.size(); ++i) {
        EXPECT_EQ(actual.years[i], expected.years[i]) << "year cell " << i;
    }
    EXPECT_EQ(actual, expected);
    // Equal aggregations must also hash equal.
    EXPECT_EQ(std::hash<Aggregation>{}(actual), std::hash<Aggregation>{}(expected));
}

// --- A realistic library: several vendors, iPhone lens texts, Live Photos, gaps in the data.

const std::string L1 = "24-70mm f/2.8";
// These texts differ in millimetres, yet the expected keys group U1 and U2 (1.55 and 1.54 mm)
// under apple|back|2|2.4, and M1 and M2 (6.765 and 6.86 mm) under apple|back|7|1.78.
const std::string W = "iPhone 12 Pro back triple camera 4.2mm f/1.6";
const std::string T = "iPhone 12 Pro back triple camera 6mm f/2";
const std::string U1 = "iPhone 12 Pro back triple camera 1.55mm f/2.4";
const std::string U2 = "iPhone 12 Pro back triple camera 1.54mm f/2.4";
const std::string FR = "iPhone 12 Pro front TrueDepth camera 2.71mm f/2.2";
const std::string M1 = "iPhone 15 Pro back triple camera 6.765mm f/1.78";
const std::string M2 = "iPhone 15 Pro back triple camera 6.86mm f/1.78";
const std::string E8 = "iPhone 8 back camera 3.99mm f/1.8";
const std::string nikon = "NIKON CORPORATION";
const std::string d850 = "NIKON D850";
const std::string r5 = "Canon EOS R5";
const std::string rf24 = "RF24-105mm F4 L IS USM";
const std::string rf100 = "RF100-500mm F4.5-7.1 L IS USM";

// Thirty-three records. Each Live Photo identifier pairs a still with a clip, and some records
// leave out the date, the lens or the model.
std::vector<MediaRecord> library() {
    return {
        Rec(jpeg, nikon, d850).lens(L1).f35(24).date("2019:06:01 10:00:00"),
        Rec(jpeg, nikon, d850).lens(L1).f35(70).date("2020:01:02 08:00:00"),
        Rec(jpeg, nikon, d850).lens(L1).f35(50),
        Rec(jpeg, nikon, d850).lensID("Unknown (0)").focal(35).date("2019:12:31 23:59:59"),
        Rec(mov, nikon, d850).lens(L1).f35(24).date("2021:03:03 12:00:00"),
        Rec(jpeg, nikon, "NIKON D70")
            .lens("18-70mm f/3.5-4.5")
            .focal(18)
            .date("2005:07:08 09:10:11"),
        Rec(jpeg, "Canon", r5).lens(rf24).focal(105).f35(105).date("2022:08:09 10:00:00"),
        Rec(jpeg, "Canon", r5).lens(rf24).f35(24).date("2022:08:10 10:00:00"),
        Rec(jpeg, "Canon", r5).lens(rf100).f35(500).date("2023:01:01 00:00:00"),
        Rec(jpeg, "FUJIFILM", "X100T").focal(23).date("2016:04:05 06:07:08"),
        Rec(jpeg, "FUJIFILM", "X100T"),
        Rec(jpeg, "SONY", "ILCE-7M3").lens("FE 85mm F1.8").f35(85).date("2018:02:03 04:05:06"),
        Rec(mp4, "SONY", "ILCE-7M3")
            .lens("FE 85mm F1.8")
            .f35(85)
            .date("2018:02:04 04:05:06")
            .id("SONY-1"),
        Rec(heic, "Apple", "iPhone 12 Pro")
            .lens(W)
            .focal(4.2)
            .f35(26)
            .date("2021:05:06 10:11:12")
            .id("LP-1"),
        Rec(mov, "Apple", "iPhone 12 Pro").lens(W).f35(26).date("2021:05:06 10:11:12").id("LP-1"),
        Rec(heic, "Apple", "iPhone13,3").lens(W).f35(26).date("2021:06:01 09:00:00").id("LP-2"),
        Rec(mov, "Apple", "iPhone13,3").lens(W).f35(26).id("LP-2"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(W).f35(26).date("2022:01:01 00:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(T).f35(52).date("2021:07:01 10:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(T).f35(52).date("2021:07:02 10:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(T).f35(52).date("2022:07:03 10:00:00"),
        Rec(mov, "Apple", "iPhone 12 Pro").lens(T).f35(52).date("2022:07:04 10:00:00"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(U1).focal(1.55),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(U2).focal(1.54).date("2021:10:10 10:10:10"),
        Rec(heic, "Apple", "iPhone 12 Pro").lens(FR).f35(23).date("2021:08:08 08:08:08"),
        Rec(heic, "Apple", "iPhone16,1").lens(M1).f35(24).date("2024:01:01 12:00:00"),
        Rec(heic, "Apple", "iPhone 15 Pro").lens(M2).f35(24).date("2023:12:31 12:00:00"),
        Rec(jpeg, "Apple", "iPhone10,1").lens(E8).focal(3.99).date("2018:05:05 05:05:05"),
        Rec(jpeg, "samsung", "SM-G991B").focal(2.2).f35(26).date("2021:09:09 09:09:09"),
        Rec("image/png", "", ""),
        Rec(mp4, "", "").id("LP-1"),
        Rec(heic, "Apple", "").id("LP-9"),
        Rec(mov, "Apple", "iPhone 12 Pro").lens(W).f35(26).id("LP-9"),
    };
}

TEST(Aggregator, RealisticLibrary) {
    // Keys take the form apple, side, whole millimetres, aperture; for example W at 4.2mm f/1.6
    // becomes apple|back|4|1.6 and E8 at 3.99mm f/1.8 becomes apple|back|4|1.8.
    const std::string a4 = "apple|back|4|1.6", a6 = "apple|back|6|2", a2 = "apple|back|2|2.4",
                      af = "apple|front|3|2.2", a7 = "apple|back|7|1.78", a8 = "apple|back|4|1.8";
    const std::string nW = "Wide 26 mm f/1.6 (4.2 mm)", nT = "Back 52 mm f/2 (6 mm)",
                      nU = "Back 1.54 mm f/2.4", nF = "Front 23 mm f/2.2 (2.71 mm)",
                      nM = "Back 24 mm f/1.78 (6.765 mm)", nE = "Back 3.99 mm f/1.8";
    const std::string i12 = "iPhone 12 Pro", i15 = "iPhone 15 Pro", nd850 = "Nikon D850",
                      fx = "Fujifilm X100T", sony = "Sony ILCE-7M3", sam = "Samsung SM-G991B";
    Aggregation expected;
    // Every record in library() is counted as scanned, including those that end up in no lens.
    expected.scanned = 33;
    // The png with no make or model, and the Apple still with an empty model and identifier LP-9.
    expected.noCameraPhotos = 2;
    // The mp4 with no model counts here even though its identifier LP-1 matches a still.
    expected.noCameraVideos = 1;
    // The LP-1, LP-2 and LP-9 clips pair with stills, so they are not counted as lens videos. LP-9
    // counts even though its still has no model.
    expected.livePhotoClips = 3;
    // Cameras sort by total, then by name bytes. iPhone 12 Pro has 10 items and the D850 has 5.
    // Fujifilm, Sony and iPhone 15 Pro have 2 each and sort F < S < i. The model identifiers
    // iPhone13,3, iPhone16,1 and iPhone10,1 are expected to merge into their marketed names.
    expected.cameras = {
        camera(i12, "Apple",
               {lens(a6, nT, 3, 1, {{T, 4}}, "2021:07:01 10:00:00", "2022:07:04 10:00:00",
                     {{F::normal, 4}}),
                lens(a4, nW, 3, 0, {{W, 3}}, "2021:05:06 10:11:12", "2022:01:01 00:00:00",
                     {{F::wide, 3}}),
                lens(a2, nU, 2, 0, {{U1, 1}, {U2, 1}}, "2021:10:10 10:10:10", "2021:10:10 10:10:10",
                     {{F::wide, 2}}),
                lens(af, nF, 1, 0, {{FR, 1}}, "2021:08:08 08:08:08", "2021:08:08 08:08:08",
                     {{F::selfie, 1}})}),
        camera(nd850, "Nikon",
               {lens(L1, L1, 3, 1, {{L1, 4}}, "2019:06:01 10:00:00", "2021:03:03 12:00:00",
                     {{F::wide, 2}, {F::tele, 1}, {F::normal, 1}}),
                lens("Built-in lens", "Built-in lens", 1, 0, {{"Built-in lens", 1}},
                     "2019:12:31 23:59:59", "2019:12:31 23:59:59", {{F::unknown, 1}})}),
        camera(r5, "Canon",
               {lens(rf24, rf24, 2, 0, {{rf24, 2}}, "2022:08:09 10:00:00", "2022:08:10 10:00:00",
                     {{F::tele, 1}, {F::wide, 1}}),
                lens(rf100, rf100, 1, 0, {{rf100, 1}}, "2023:01:01 00:00:00", "2023:01:01 00:00:00",
                     {{F::superTele, 1}})}),
        camera(fx, "Fujifilm",
               {lens("Built-in lens", "Built-in lens", 1, 0, {{"Built-in lens", 1}},
                     "2016:04:05 06:07:08", "2016:04:05 06:07:08", {{F::wide, 1}}),
                lens("No lens data", "No lens data", 1, 0, {{"No lens data", 1}}, "", "",
                     {{F::unknown, 1}})}),
        camera(sony, "Sony",
               {lens("FE 85mm F1.8", "FE 85mm F1.8", 1, 1, {{"FE 85mm F1.8", 2}},
                     "2018:02:03 04:05:06", "2018:02:04 04:05:06", {{F::tele, 2}})}),
        camera(i15, "Apple",
               {lens(a7, nM, 2, 0, {{M1, 1}, {M2, 1}}, "2023:12:31 12:00:00", "2024:01:01 12:00:00",
                     {{F::wide, 2}})}),
        camera("Nikon D70", "Nikon",
               {lens("18-70mm f/3.5-4.5", "18-70mm f/3.5-4.5", 1, 0, {{"18-70mm f/3.5-4.5", 1}},
                     "2005:07:08 09:10:11", "2005:07:08 09:10:11", {{F::wide, 1}})}),
        camera(sam, "Samsung",
               {lens("Built-in lens", "Built-in lens", 1, 0, {{"Built-in lens", 1}},
                     "2021:09:09 09:09:09", "2021:09:09 09:09:09", {{F::wide, 1}})}),
        camera("iPhone 8", "Apple",
               {lens(a8, nE, 1, 0, {{E8, 1}}, "2018:05:05 05:05:05", "2018:05:05 05:05:05",
                     {{F::wide, 1}})}),
    };
    // Undated cells have no year and sort before every dated cell.
    const std::optional<std::int64_t> none;
    // Cells run by year; within a year by camera name (Nikon, Samsung, iPhone in 2021), then by
    // lens id (a2, a4, a6, af rather than by display name), then by family (wide before tele for
    // rf24 in 2022).
    expected.years = {
        {none, fx, "Fujifilm", "No lens data", "No lens data", F::unknown, 1, 0},
        {none, nd850, "Nikon", L1, L1, F::normal, 1, 0},
        {none, i12, "Apple", a2, nU, F::wide, 1, 0},
        {2005, "Nikon D70", "Nikon", "18-70mm f/3.5-4.5", "18-70mm f/3.5-4.5", F::wide, 1, 0},
        {2016, fx, "Fujifilm", "Built-in lens", "Built-in lens", F::wide, 1, 0},
        {2018, sony, "Sony", "FE 85mm F1.8", "FE 85mm F1.8", F::tele, 1, 1},
        {2018, "iPhone 8", "Apple", a8, nE, F::wide, 1, 0},
        {2019, nd850, "Nikon", L1, L1, F::wide, 1, 0},
        {2019, nd850, "Nikon", "Built-in lens", "Built-in lens", F::unknown, 1, 0},
        {2020, nd850, "Nikon", L1, L1, F::tele, 1, 0},
        {2021, nd850, "Nikon", L1, L1, F::wide, 0, 1},
        {2021, sam, "Samsung", "Built-in lens", "Built-in lens", F::wide, 1, 0},
        {2021, i12, "Apple", a2, nU, F::wide, 1, 0},
        {2021, i12, "Apple", a4, nW, F::wide, 2, 0},
        {2021, i12, "Apple", a6, nT, F::normal, 2, 0},
        {2021, i12, "Apple", af, nF, F::selfie, 1, 0},
        {2022, r5, "Canon", rf24, rf24, F::wide, 1, 0},
        {2022, r5, "Canon", rf24, rf24, F::tele, 1, 0},
        {2022, i12, "Apple", a4, nW, F::wide, 1, 0},
        {2022, i12, "Apple", a6, nT, F::normal, 1, 1},
        {2023, r5, "Canon", rf100, rf100, F::superTele, 1, 0},
        {2023, i15, "Apple", a7, nM, F::wide, 1, 0},
        {2024, i15, "Apple", a7, nM, F::wide, 1, 0},
    };
    expectAggregation(Aggregator::aggregate(library()), expected);
}

// A count asked to stop gives nothing rather than the count of the records it had reached; one
// never asked gives the whole count.
TEST(AggregatorTest, aStoppedCountGivesNothing) {
    std::stop_source stop;
    const AggregationOptions noVideos{true, false, true};
    // A token that is never stopped must give the same result as passing no token at all.
    EXPECT_EQ(Aggregator::aggregate(library(), noVideos, stop.get_token()),
              Aggregator::aggregate(library(), noVideos));
    stop.request_stop();
    EXPECT_EQ(Aggregator::aggregate(library(), noVideos, stop.get_token()), std::nullopt);
}

// --- Options and the rules at their edges.

MediaRecord picture(std::string model, std::string lensModel = "Lens",
                    std::string identifier = "") {
    // Every picture is an Apple JPEG; an empty identifier leaves it out of any Live Photo pair.
    return Rec(jpeg, "Apple", std::move(model))
        .lens(std::move(lensModel))
        .id(std::move(identifier));
}

MediaRecord video(std::string model, std::string identifier = "") {
    // Built from a picture with only the MIME type swapped, so a video and a picture with the same
    // model and identifier differ in kind alone.
    MediaRecord record = picture(std::move(model), "Lens", std::move(identifier));
    record.mimeType = mov;
    return record;
}

// Summary counters plus photos and videos summed over every lens of every camera, so one
// comparison checks where each record ended up.
struct Counters {
    std::int64_t scanned, noCameraPhotos, noCameraVideos, livePhotoClips, photos, videos;
    bool operator==(const Counters&) const = default;
};

Counters countersOf(const Aggregation& a) {
    std::int64_t photos = 0, videos = 0;
    for (const auto& camera : a.cameras) {
        for (const auto& lens : camera.lenses) {
            photos += lens.photos;
            videos += lens.videos;
        }
    }
    return {a.scanned, a.noCameraPhotos, a.noCameraVideos, a.livePhotoClips, photos, videos};
}

TEST(Aggregator, CountersAndLivePhotoClips) {
    AggregationOptions noVideos;
    noVideos.includeVideos = false;
    struct Case {
        const char* what;
        std::vector<MediaRecord> records;
        AggregationOptions options;
        Counters expected;
    };
    // Each expected row reads scanned, noCameraPhotos, noCameraVideos, livePhotoClips, photos,
    // videos.
    const std::vector<Case> cases{
        {"no records", {}, {}, {0, 0, 0, 0, 0, 0}},
        {"Live Photo", {video("X", "id"), picture("X", "Lens", "id")}, {}, {2, 0, 0, 1, 1, 0}},
        {"Live Photo without videos",
         {picture("X", "Lens", "id"), video("X", "id")},
         noVideos,
         {1, 0, 0, 0, 1, 0}},
        {"still without model",
         {picture("", "Lens", "id"), video("X", "id")},
         {},
         {2, 1, 0, 1, 0, 0}},
        {"clip without model",
         {picture("X", "Lens", "id"), video("", "id")},
         {},
         {2, 0, 1, 0, 1, 0}},
        {"clip without its still",
         {picture("X", "Lens", "a"), video("X", "b")},
         {},
         {2, 0, 0, 0, 1, 1}},
        {"a video's identifier is no still's",
         {video("X", "id"), video("X", "id")},
         {},
         {2, 0, 0, 0, 0, 2}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(countersOf(Aggregator::aggregate(c.records, c.options)), c.expected) << c.what;
    }
    // An empty RecordBlock gives the default Aggregation.
    EXPECT_EQ(Aggregator::aggregate(RecordBlock()), Aggregation{});
}

std::vector<std::string> lensNames(const Aggregation& aggregation) {
    std::vector<std::string> names;
    for (const auto& camera : aggregation.cameras) {
        for (const auto& lens : camera.lenses) {
            names.push_back(camera.name + " / " + lens.name);
        }
    }
    return names;
}

// With front cameras left out, the iPhone front-lens record is dropped but still counted as
// scanned. The Canon record with the same text stays under its raw text, and so does the plain
// "Front camera" text. Each camera is then left with one item, so "Canon X" sorts first by bytes.
TEST(Aggregator, FrontCamerasCanBeLeftOut) {
    const std::string front = "iPhone 12 front TrueDepth camera 2.71mm f/2.2";
    const std::vector<MediaRecord> records{
        picture("iPhone 12", front),
        Rec(jpeg, "Canon", "Canon X").lens(front),
        picture("iPhone 12", "Front camera"),
    };
    AggregationOptions options;
    options.includeFront = false;
    const Aggregation result = Aggregator::aggregate(records, options);
    EXPECT_EQ(result.scanned, 3);
    EXPECT_EQ(lensNames(result),
              (std::vector<std::string>{"Canon X / " + front, "iPhone 12 / Front camera"}));
    // The Canon lens has no focal data, so its one record has unknown family.
    EXPECT_EQ(result.cameras[0].lenses[0].familyCounts, (FamilyCounts{{F::unknown, 1}}));
    // With default options the iPhone front text becomes the key name "Front 2.71 mm f/2.2", and
    // iPhone 12 now totals 2, so it moves ahead of Canon X.
    EXPECT_EQ(lensNames(Aggregator::aggregate(records)),
              (std::vector<std::string>{"iPhone 12 / Front 2.71 mm f/2.2",
                                        "iPhone 12 / Front camera", "Canon X / " + front}));
}

TEST(Aggregator, AppleLensesAreGroupedByKey) {
    const std::string first = "iPhone 15 Pro back triple camera 6.86mm f/1.78";
    const std::string second = "iPhone 15 Pro back triple camera 6.765mm f/1.78";
    const std::vector<MediaRecord> records{picture("iPhone 15 Pro", first),
                                           picture("iPhone 15 Pro", second)};
    const Aggregation grouped = Aggregator::aggregate(records);
    ASSERT_EQ(grouped.cameras.size(), 1u);
    ASSERT_EQ(grouped.cameras[0].lenses.size(), 1u);
    // Both texts round to 7 mm, giving one key and one lens; neither record has a 35 mm value, so
    // the name shows only the physical length.
    EXPECT_EQ(grouped.cameras[0].lenses[0].id, "apple|back|7|1.78");
    // The name shows 6.765 mm even though the first record says 6.86 mm.
    EXPECT_EQ(grouped.cameras[0].lenses[0].name, "Back 6.765 mm f/1.78");
    EXPECT_EQ(grouped.cameras[0].lenses[0].rawStrings, (RawStringCounts{{first, 1}, {second, 1}}));

    AggregationOptions options;
    options.normalizeApple = false;
    // Without normalization each raw text is its own lens. Both total 1, so bytes decide: "6.765"
    // sorts before "6.86" because '7' < '8'.
    EXPECT_EQ(lensNames(Aggregator::aggregate(records, options)),
              (std::vector<std::string>{"iPhone 15 Pro / " + second, "iPhone 15 Pro / " + first}));
}

// Builds one iPhone 12 picture per 35 mm sample and returns the name of the single resulting lens.
std::string nameWithSamples(std::vector<std::int64_t> samples, std::string lensModel) {
    std::vector<MediaRecord> records;
    for (auto f35 : samples) {
        records.push_back(picture("iPhone 12", lensModel));
        records.back().focalLength35 = f35;
    }
    return Aggregator::aggregate(records).cameras.at(0).lenses.at(0).name;
}

TEST(Aggregator, AppleLensNamesFromTheHistogram) {
    const std::string back = "iPhone 12 back camera 4.2mm f/1.6";
    const std::string front = "iPhone 12 front camera 2.71mm f/2.2";
    // Four samples of 26 give the neutral "Back", while five give the family word "Wide".
    EXPECT_EQ(nameWithSamples({26, 26, 26, 26}, back), "Back 26 mm f/1.6 (4.2 mm)");
    EXPECT_EQ(nameWithSamples({26, 26, 26, 26, 26}, back), "Wide 26 mm f/1.6 (4.2 mm)");
    // Three samples each of 26 and 24: the name shows 24.
    EXPECT_EQ(nameWithSamples({26, 24, 26, 24, 26, 24}, back), "Wide 24 mm f/1.6 (4.2 mm)");
    // A clear majority at 13 gives "Ultra Wide" and one at 77 gives "Tele", with the physical 4.2
    // mm unchanged.
    EXPECT_EQ(nameWithSamples({13, 13, 13, 13, 13}, back), "Ultra Wide 13 mm f/1.6 (4.2 mm)");
    EXPECT_EQ(nameWithSamples({77, 77, 77, 77, 77}, back), "Tele 77 mm f/1.6 (4.2 mm)");
    // A front lens is named "Front" with its 35 mm value after a single sample.
    EXPECT_EQ(nameWithSamples({23}, front), "Front 23 mm f/2.2 (2.71 mm)");
    const std::vector<MediaRecord> withoutSamples{picture("iPhone 12", back)};
    // With no 35 mm samples the name falls back to the physical focal length alone.
    EXPECT_EQ(Aggregator::aggregate(withoutSamples).cameras.at(0).lenses.at(0).name,
              "Back 4.2 mm f/1.6");
}

TEST(Aggregator, OtherLensTextsThatLookLikeAppleKeys) {
    // Named as Apple keys are, from whatever the Apple tables hold for the text.
    std::vector<MediaRecord> records{Rec(jpeg, "Canon", "Canon X").lens("apple|front|1|2")};
    // No record with an Apple lens text supplies values for this key, so length and aperture print
    // as question marks.
    EXPECT_EQ(Aggregator::aggregate(records).cameras[0].lenses[0].name, "Front ? mm f/?");
    // This iPhone text keys to apple|back|1|2 (1.2 mm rounds to 1), and its 35 mm value of 13
    // fills the name.
    records.push_back(picture("iPhone 12", "iPhone 12 back camera 1.2mm f/2"));
    records.back().focalLength35 = 13;
    records[0].lensModel = "apple|back|1|2";
    // Now both cameras show the name built from the iPhone data; equal totals leave them in byte
    // order.
    EXPECT_EQ(lensNames(Aggregator::aggregate(records)),
              (std::vector<std::string>{"Canon X / Back 13 mm f/2 (1.2 mm)",
                                        "iPhone 12 / Back 13 mm f/2 (1.2 mm)"}));
}

TEST(Aggregator, Year) {
    // Accepted: a year from 1900 to 2100 inclusive in the first four characters, whatever follows.
    // Rejected: years outside that range, fewer than four characters, a sign, or a non-digit.
    const std::vector<std::pair<std::string, std::optional<std::int64_t>>> cases{
        {"2021:05:06 10:11:12", 2021},
        {"1900", 1900},
        {"2100:01:01", 2100},
        {"1899:12:31 23:59:59", std::nullopt},
        {"2101:01:01 00:00:00", std::nullopt},
        {"202", std::nullopt},
        {"", std::nullopt},
        {"+202:01:01", std::nullopt},
        {"20a1:01:01", std::nullopt},
        {"2021-05-06T10:11:12+0200", 2021},
        {"2021\xE5\xB9\xB4", 2021},        // a character of its own after the year
        {"2021\xCC\x81:05", std::nullopt}, // an accent joins the fourth character
    };
    for (const auto& [date, year] : cases) {
        EXPECT_EQ(Aggregator::year(date), year) << date;
    }
}

TEST(Aggregator, FirstAndLastDates) {
    // The first record has no date and must be skipped, not taken as the earliest.
    std::vector<MediaRecord> records{picture("X"), picture("X"), picture("X"), picture("X")};
    records[1].dateTimeOriginal = "2020:03:01 10:00:00";
    records[2].dateTimeOriginal = "2019:12:31 10:00:00";
    records[3].dateTimeOriginal = "2020:02:01 10:00:00";
    const Aggregation result = Aggregator::aggregate(records);
    const LensSummary& lens = result.cameras.at(0).lenses.at(0);
    // The earliest is the 2019 date, even though a 2020 date comes first in the list.
    EXPECT_EQ(lens.firstDate, "2019:12:31 10:00:00");
    EXPECT_EQ(lens.lastDate, "2020:03:01 10:00:00");
}

TEST(Aggregator, CamerasAndLensesSortByTotalThenBytes) {
    // Every camera below ends up with a total of 3, so only byte order separates them. With make
    // Apple the camera name is the model alone; other makes are prefixed, and "zeiss" and "Zeiss"
    // stay separate.
    const auto shot = [](std::string make, std::string model, std::string lens) {
        return MediaRecord(Rec(jpeg, make, model).lens(lens));
    };
    const std::vector<MediaRecord> records{
        shot("zeiss", "ZX1", "b"),       shot("Zeiss", "ZX1", "b"),
        shot("Apple", "iPhone 12", "b"), shot("Apple", "iPhone 12", "B"),
        shot("Apple", "iPhone 12", "a"), shot("Zeiss", "ZX1", "a"),
        shot("Zeiss", "ZX1", "b"),       shot("zeiss", "ZX1", "b"),
        shot("zeiss", "ZX1", "b")};
    // Equal totals: "Zeiss" < "iPhone" < "zeiss" by bytes, whatever a locale would say.
    EXPECT_EQ(lensNames(Aggregator::aggregate(records)),
              (std::vector<std::string>{"Zeiss ZX1 / b", "Zeiss ZX1 / a", "iPhone 12 / B",
                                        "iPhone 12 / a", "iPhone 12 / b", "zeiss ZX1 / b"}));
}

TEST(Aggregator, YearCellsUseTheStandardTextOrder) {
    // Byte order puts the decomposed "e\u0301" before "f"; the standard order compares "é".
    const std::string accented = "Zeiss e\xCC\x81";
    const std::vector<MediaRecord> records{Rec(jpeg, "Zeiss", "e\xCC\x81").lens("L"),
                                           Rec(jpeg, "Zeiss", "f").lens("L")};
    const Aggregation result = Aggregator::aggregate(records);
    ASSERT_EQ(result.cameras.size(), 2u);
    // The camera list uses byte order and puts the accented name first, while the year cells below
    // use the standard order.
    EXPECT_EQ(result.cameras[0].name, accented);
    ASSERT_EQ(result.years.size(), 2u);
    EXPECT_EQ(result.years[0].camera, "Zeiss f");
    EXPECT_EQ(result.years[1].camera, accented);
}

TEST(Aggregator, CanonicallyEquivalentTextsGroupTogether) {
    const std::vector<MediaRecord> records{
        picture("Caf\xC3\xA9", "Caf\xC3\xA9", "\xC3\xA9"),
        picture("Cafe\xCC\x81", "Cafe\xCC\x81"),
        video("Cafe\xCC\x81", "e\xCC\x81"),
    };
    // Canonically equivalent spellings must match as the same camera, the same lens and the same
    // Live Photo identifier.
    const Aggregation result = Aggregator::aggregate(records);
    EXPECT_EQ(result.livePhotoClips, 1);
    ASSERT_EQ(result.cameras.size(), 1u);
    ASSERT_EQ(result.cameras[0].lenses.size(), 1u);
    // Both stills count under one lens, and their two spellings of the lens text count as one raw
    // string.
    EXPECT_EQ(result.cameras[0].lenses[0].photos, 2);
    EXPECT_EQ(result.cameras[0].lenses[0].rawStrings.size(), 1u);
}

TEST(Aggregator, CameraVendorComesFromTheFirstRecord) {
    // Both spell the camera "iPhone 12"; only the first has Apple as its make.
    const std::vector<MediaRecord> records{Rec(jpeg, "Apple", "iPhone 12").lens("L"),
                                           Rec(jpeg, "", "iPhone 12").lens("L")};
    const Aggregation result = Aggregator::aggregate(records);
    ASSERT_EQ(result.cameras.size(), 1u);
    EXPECT_EQ(result.cameras[0].make, "Apple");
    // total() adds the two records, so the makeless record still joins the Apple camera.
    EXPECT_EQ(result.cameras[0].total(), 2);
    // The year cell also takes its make from the first record.
    EXPECT_EQ(result.years.at(0).make, "Apple");
}

} // namespace
} // namespace tarnvik
