#include "Aggregation.h"
#include "AggregationOptions.h"
#include "SummaryPrinters.h"

#include <gtest/gtest.h>

namespace tarnvik {
namespace {

template <typename T> std::size_t hashOf(const T& value) {
    return std::hash<T>{}(value);
}

LensSummary lens(std::string id, FamilyCounts families) {
    LensSummary summary(id, id);
    summary.familyCounts = std::move(families);
    return summary;
}

TEST(SummaryTypes, NewValuesAreEmpty) {
    const LensSummary fresh("key", "Name");
    EXPECT_EQ(fresh.total(), 0);
    EXPECT_TRUE(fresh.families().empty());
    EXPECT_TRUE(fresh.firstDate.empty() && fresh.lastDate.empty() && fresh.rawStrings.empty());
    EXPECT_EQ(Aggregation{}, Aggregation{});
    EXPECT_EQ(hashOf(Aggregation{}), hashOf(Aggregation{}));
    const AggregationOptions options;
    EXPECT_TRUE(options.includeFront && options.includeVideos && options.normalizeApple);
}

TEST(SummaryTypes, EveryCounterTakesPartInEquality) {
    for (auto counter : {&Aggregation::scanned, &Aggregation::noCameraPhotos,
                         &Aggregation::noCameraVideos, &Aggregation::livePhotoClips}) {
        Aggregation changed;
        changed.*counter = 1;
        EXPECT_NE(changed, Aggregation{});
        EXPECT_NE(hashOf(changed), hashOf(Aggregation{}));
    }
    AggregationOptions options;
    options.normalizeApple = false;
    EXPECT_NE(options, AggregationOptions{});
    EXPECT_NE(hashOf(options), hashOf(AggregationOptions{}));
}

TEST(SummaryTypes, FamilyCountsOfLenses) {
    EXPECT_TRUE(CameraSummary::familyCounts({}).empty());
    const std::vector<LensSummary> lenses{lens("a", {{Family::wide, 2}}),
                                          lens("b", {{Family::wide, 3}, {Family::tele, 1}})};
    const FamilyCounts expected{{Family::wide, 5}, {Family::tele, 1}};
    EXPECT_EQ(CameraSummary::familyCounts(lenses), expected);

    CameraSummary camera("Nikon D850", "Nikon");
    camera.lenses = lenses;
    camera.lenses[0].photos = 2;
    camera.lenses[1].videos = 4;
    EXPECT_EQ(camera.total(), 6);
    const std::vector<FamilySummary> families{{Family::wide, 5}, {Family::tele, 1}};
    EXPECT_EQ(camera.families(), families);

    Aggregation aggregation;
    aggregation.cameras = {camera, camera};
    EXPECT_EQ(aggregation.total(), 12);
    const std::vector<FamilySummary> doubled{{Family::wide, 10}, {Family::tele, 2}};
    EXPECT_EQ(aggregation.families(), doubled);
}

TEST(SummaryTypes, RawStringCountsAreCompared) {
    LensSummary a("k", "k");
    a.rawStrings = {{"24-70mm", 2}, {"24-70 mm", 1}};
    LensSummary b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));
    b.rawStrings["24-70 mm"] = 2;
    EXPECT_NE(a, b);
    b.rawStrings = {{"24-70mm", 2}, {"24-70 mm ", 1}};
    EXPECT_NE(a, b);
}

TEST(SummaryTypes, CanonicallyEquivalentTextsAreEqualAndHashAlike) {
    // "Café" composed and decomposed.
    const std::string composed = "Caf\xC3\xA9";
    const std::string decomposed = "Cafe\xCC\x81";
    LensSummary a(composed, composed);
    // "Caf\u00e9" sorts after "Caff" and "Cafe\u0301" before it: the maps iterate in other orders.
    a.rawStrings = {{composed, 1}, {"Caff", 2}};
    LensSummary b(decomposed, decomposed);
    b.rawStrings = {{"Caff", 2}, {decomposed, 1}};
    EXPECT_EQ(a, b);
    EXPECT_EQ(hashOf(a), hashOf(b));

    const YearCell cell{2021, composed, "Apple", "k", composed, Family::wide, 1, 0};
    YearCell other = cell;
    other.camera = decomposed;
    other.lensName = decomposed;
    EXPECT_EQ(cell, other);
    EXPECT_EQ(hashOf(cell), hashOf(other));
    other.year.reset();
    EXPECT_NE(cell, other);
}

TEST(SummaryTypes, ListsCompareInOrder) {
    CameraSummary camera("C", "V");
    camera.lenses = {lens("a", {}), lens("b", {})};
    CameraSummary swapped = camera;
    std::swap(swapped.lenses[0], swapped.lenses[1]);
    EXPECT_NE(camera, swapped);
    EXPECT_NE(hashOf(camera), hashOf(swapped));
}

} // namespace
} // namespace tarnvik
