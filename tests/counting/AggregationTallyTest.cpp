/*
 * Checks that an AggregationTally fed one record at a time assembles the same Aggregation that
 * Aggregator::aggregate computes over the whole list. fixtureRecords joins the records scanned
 * from the fixture corpus, if there is one, with hand-built Live Photo stills and clips.
 * expectTallyMatches runs four flag combinations over a list. The first test runs it on several
 * orderings of the list and on an empty list. The second feeds the tally from a scan's per-record
 * callback, once to the end and once stopped early.
 */
#include "AggregationTally.h"

#include "Aggregator.h"
#include "CorpusSupport.h"
#include "LibraryScanner.h"
#include "RecordBuilder.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <stop_token>

namespace tarnvik {
namespace {

// Every record of the fixtures, read as a scan reads them, with Live Photos made of a still and
// its clip placed both ways round, and a clip whose still is missing.
std::vector<MediaRecord> fixtureRecords() {
    std::vector<MediaRecord> records;
    // Without the fixture corpus only the hand-built records below remain, so the tests still
    // cover Live Photo pairing.
    if (const auto corpus = corpusDirectory()) {
        const auto scanned = LibraryScanner::scan(LibraryScanner::listFiles(*corpus / "media"), 4);
        records.assign(scanned.records.begin(), scanned.records.end());
    }
    // The two stills carry different lens texts, one back camera and one front, so each value of
    // the front option meets a paired clip.
    for (const MediaRecord& pair :
         {Rec("video/quicktime", "Apple", "iPhone 12").id("after").record,
          Rec("image/heic", "Apple", "iPhone 12")
              .lens("iPhone 12 back camera 4.2mm f/1.6")
              .id("after")
              .record,
          Rec("image/heic", "Apple", "iPhone 12")
              .lens("iPhone 12 front camera 2.71mm f/2.2")
              .id("before")
              .record,
          Rec("video/quicktime", "Apple", "iPhone 12").id("before").record,
          Rec("video/quicktime", "Apple", "iPhone 12").id("alone").record}) {
        records.push_back(pair);
    }
    return records;
}

void expectTallyMatches(const std::vector<MediaRecord>& records) {
    for (const bool front : {true, false}) {
        for (const bool videos : {true, false}) {
            // The third flag is always the opposite of the first, so four runs cover both values
            // of every flag without trying all eight combinations.
            const AggregationOptions options{front, videos, !front};
            AggregationTally tally(options);
            for (const MediaRecord& record : records) {
                tally.add(record);
            }
            // assemble is called on an rvalue, so the tally is not used again afterwards; the
            // message names the flag pair that failed.
            EXPECT_EQ(std::move(tally).assemble(), Aggregator::aggregate(records, options))
                << "front " << front << ", videos " << videos;
        }
    }
}

// Records added one at a time, in any order, give what counting them all at once gives.
TEST(AggregationTally, equalsTheAggregationOfTheRecordsInTheirOrder) {
    const std::vector<MediaRecord> listed = fixtureRecords();
    // Guards the fixture: without a clip that has an identifier, none of the orders below would
    // exercise pairing.
    ASSERT_TRUE(std::any_of(listed.begin(), listed.end(), [](const MediaRecord& r) {
        return r.isVideo() && !r.contentIdentifier.empty();
    }));
    // true sorts before false, so videos come first; the stable sort keeps each group in its
    // listed order.
    const auto videosFirst = [](const MediaRecord& a, const MediaRecord& b) {
        return a.isVideo() > b.isVideo();
    };
    const std::vector<std::pair<const char*, std::function<void(std::vector<MediaRecord>&)>>>
        orders{
            {"listed", [](auto&) {}},
            {"reversed", [](auto& r) { std::reverse(r.begin(), r.end()); }},
            {"videos first", [&](auto& r) { std::stable_sort(r.begin(), r.end(), videosFirst); }},
            {"by camera",
             [](auto& r) {
                 std::stable_sort(r.begin(), r.end(),
                                  [](const auto& a, const auto& b) { return a.model < b.model; });
             }},
        };
    for (const auto& [name, reorder] : orders) {
        SCOPED_TRACE(name);
        std::vector<MediaRecord> records = listed;
        reorder(records);
        expectTallyMatches(records);
    }
    // An empty list must also assemble to what aggregating nothing gives.
    expectTallyMatches({});
}

// A tally fed by a scan as it reads, stopped or not, counts the records the scan gives.
TEST(AggregationTally, fedByAScanCountsItsRecords) {
    const auto corpus = corpusDirectory();
    if (!corpus) {
        GTEST_SKIP() << "no fixtures";
    }
    const FileList files = LibraryScanner::listFiles(*corpus / "media");
    // Set by the whole pass, which runs first because false comes first in the loop; the stopped
    // pass is then checked against it.
    std::size_t whole = 0;
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "whole");
        std::stop_source stop;
        AggregationTally tally;
        const auto result = LibraryScanner::scan(
            files, 4,
            [&](std::int64_t done) {
                // Stop is requested once progress reports 20 done. The check below expects fewer
                // records than the whole pass, so the corpus must hold more files than are read
                // before the stop takes effect.
                if (stopped && done >= 20) {
                    stop.request_stop();
                }
            },
            stop.get_token(), {}, [&tally](const MediaRecord& record) { tally.add(record); });
        if (stopped) {
            EXPECT_LT(result.records.size(), whole);
        } else {
            whole = result.records.size();
        }
        // The tally only sees what the per-record callback hands it, and must match aggregating
        // exactly the records the scan returned, whether stopped or not.
        EXPECT_EQ(std::move(tally).assemble(), Aggregator::aggregate(result.records));
    }
}

} // namespace
} // namespace tarnvik
