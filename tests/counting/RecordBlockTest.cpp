#include "RecordBlock.h"

#include "Aggregator.h"
#include "JsonFields.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <string>
#include <vector>

using tarnvik::MediaRecord;
using tarnvik::RecordBlock;
using tarnvik::RecordText;

namespace {

MediaRecord shot(std::string fileName, std::string model, std::string date) {
    MediaRecord r;
    r.fileName = fileName;
    r.mimeType = "image/jpeg";
    r.make = "Canon";
    r.model = model;
    r.lensModel = "RF24-105mm F4 L IS USM";
    r.focalLength = 24;
    r.focalLength35 = 24;
    r.dateTimeOriginal = date;
    return r;
}

TEST(RecordBlockTest, RecordsReadAsTheyWereAddedAndShareTheirRepeatedTexts) {
    const std::vector<MediaRecord> shots = {
        shot("IMG_0001.JPG", "Canon EOS R5", "2023:07:14 10:22:31"),
        shot("IMG_0002.JPG", "Canon EOS R5", "2023:07:14 10:22:32"),
        shot("IMG_0003.JPG", "Canon EOS R6", ""),
    };
    RecordBlock block;
    for (const MediaRecord& record : shots) {
        block.add(record);
    }
    ASSERT_EQ(block, shots);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        EXPECT_EQ(block[i].tabSeparatedLine(), shots[i].tabSeparatedLine()) << i;
    }
    EXPECT_EQ(block[0].make.data(), block[2].make.data());
    EXPECT_EQ(block[0].lensModel.data(), block[1].lensModel.data());
    EXPECT_EQ(block[0].model.data(), block[1].model.data());
    EXPECT_NE(block[0].model.data(), block[2].model.data());
    EXPECT_TRUE(block[2].dateTimeOriginal.empty());
}

TEST(RecordBlockTest, ACopyOfARecordOutlivesItsBlock) {
    MediaRecord copy;
    RecordText lens;
    {
        RecordBlock block;
        block.add(shot("IMG_0001.JPG", "Canon EOS R5", "2023:07:14 10:22:31"));
        copy = block[0];
        lens = block[0].lensModel;
    }
    EXPECT_EQ(copy, shot("IMG_0001.JPG", "Canon EOS R5", "2023:07:14 10:22:31"));
    EXPECT_EQ(lens, "RF24-105mm F4 L IS USM");
}

TEST(RecordBlockTest, ManyTextsAndLongOnesStayWhereTheyWereWritten) {
    RecordBlock block;
    const std::string longLens(100'000, 'L');
    constexpr int count = 20'000;
    block.reserve(count);
    for (int i = 0; i < count; ++i) {
        MediaRecord record =
            shot("IMG_" + std::to_string(i) + ".JPG", "Model " + std::to_string(i % 7),
                 i % 1000 == 0 ? longLens : std::string("2020:01:01 00:00:00"));
        record.lensID = std::string("with\0nul", 8);
        block.add(record);
    }
    for (int i = 0; i < count; ++i) {
        const MediaRecord& record = block[std::size_t(i)];
        ASSERT_EQ(record.fileName, "IMG_" + std::to_string(i) + ".JPG");
        ASSERT_EQ(record.model, "Model " + std::to_string(i % 7));
        ASSERT_EQ(record.dateTimeOriginal, i % 1000 == 0 ? longLens : "2020:01:01 00:00:00");
        ASSERT_EQ(record.lensID, std::string_view("with\0nul", 8));
    }
}

TEST(RecordBlockTest, ARecordDecodedIntoABlockEqualsOneDecodedAlone) {
    const char* text = R"({"fileName":"Caf\u00e9.heic","mimeType":"image/heic","make":"Apple",
        "model":"iPhone 15 Pro","lensMake":"Apple","lensModel":"iPhone 15 Pro back camera",
        "lensID":"","lens":"","lensInfo":"6.8-6.8mm f/1.8","lensSpec":"","focalLength":6.8,
        "focalLength35":24,"dateTimeOriginal":"2024:01:02 03:04:05","contentIdentifier":"A1"})";
    rapidjson::Document document;
    tarnvik::json::parse(text, document);
    RecordBlock block;
    block.add(MediaRecord::fromJson(document, block));
    block.add(MediaRecord::fromJson(document, block));
    const MediaRecord& first = block[0];
    const MediaRecord& second = block[1];
    const MediaRecord alone = MediaRecord::fromJson(document);
    EXPECT_EQ(first, alone);
    EXPECT_EQ(first.tabSeparatedLine(), alone.tabSeparatedLine());
    EXPECT_EQ(first.make.data(), second.make.data());
}

// A rescan's block refers to the earlier block's records that did not change, in place, among
// records of its own: it reads, counts and copies as the same records held in one list.
TEST(RecordBlockTest, ReferredRecordsReadInPlaceAmongTheBlocksOwn) {
    std::vector<MediaRecord> first;
    for (int i = 0; i < 6; ++i) {
        first.push_back(shot("IMG_" + std::to_string(i) + ".JPG", "Canon EOS R" + std::to_string(i),
                             "2023:07:14 10:22:31"));
    }
    RecordBlock earlier;
    for (const MediaRecord& record : first) {
        earlier.add(record);
    }
    std::vector<MediaRecord> expected = first;
    expected[0].model = "Canon EOS R8";
    expected[3].lensModel = "RF50mm F1.8 STM";
    RecordBlock rescan;
    rescan.reserve(expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        if (expected[i] == earlier[i]) {
            rescan.refer(earlier[i]);
        } else {
            rescan.add(expected[i]);
        }
    }
    ASSERT_TRUE(rescan.refers());
    EXPECT_EQ(rescan, expected);
    EXPECT_EQ(rescan.pieces().size(), 4u); // own, referred, own, referred
    for (const std::size_t i : {1u, 2u, 4u, 5u}) {
        EXPECT_EQ(&rescan[i], &earlier[i]) << i;
    }
    EXPECT_EQ(rescan.back().fileName, "IMG_5.JPG");
    const tarnvik::AggregationOptions options;
    EXPECT_EQ(tarnvik::Aggregator::aggregate(rescan, options),
              tarnvik::Aggregator::aggregate(expected, options));

    const RecordBlock copy = rescan.copied();
    earlier = RecordBlock();
    EXPECT_FALSE(copy.refers());
    EXPECT_EQ(copy, expected);
}

// A rescan of a library that changed here and there has about as many pieces as records; they
// must not be copied to grow, which at a million files would hold both copies at the scan's end.
TEST(RecordBlockTest, PiecesStayInTheRoomOfTheRecords) {
    constexpr std::size_t count = 5000;
    RecordBlock earlier;
    earlier.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        earlier.add(shot("IMG_" + std::to_string(i) + ".JPG", "Canon EOS R8", "2023:07:14"));
    }
    RecordBlock rescan;
    rescan.reserve(count);
    rescan.refer(earlier[0]);
    const RecordBlock::Piece* const room = rescan.pieces().data();
    for (std::size_t i = 1; i < count; ++i) {
        if (i % 2 == 0) {
            rescan.refer(earlier[i]);
        } else {
            rescan.add(shot("IMG_" + std::to_string(i) + ".JPG", "Canon EOS R6", "2024:01:02"));
        }
    }
    EXPECT_EQ(rescan.pieces().data(), room);
    ASSERT_EQ(rescan.pieces().size(), count);
    EXPECT_EQ(rescan[count - 2].model, "Canon EOS R8");
    EXPECT_EQ(rescan[count - 1].model, "Canon EOS R6");
    EXPECT_EQ(&rescan[count - 2], &earlier[count - 2]);
}

// A record that changed between two scans keeps the texts that did not, without a copy.
TEST(RecordBlockTest, AChangedRecordKeepsTheTextsOfTheOneItReplaces) {
    RecordBlock earlier;
    const MediaRecord& before = earlier.add(shot("IMG_1.JPG", "Canon EOS R5", "2023:07:14"));
    RecordBlock rescan;
    MediaRecord edited = shot("IMG_1.JPG", "Canon EOS R6", "2023:07:14");
    edited.lensModel = "";
    const MediaRecord& after = rescan.add(edited, before);
    EXPECT_EQ(after, edited);
    EXPECT_FALSE(rescan.refers());
    EXPECT_TRUE(rescan.borrows());
    for (const auto field : {&MediaRecord::fileName, &MediaRecord::dateTimeOriginal,
                             &MediaRecord::make, &MediaRecord::mimeType}) {
        EXPECT_EQ((after.*field).data(), (before.*field).data());
    }
    EXPECT_NE(after.model.data(), before.model.data());

    RecordBlock alone;
    alone.add(edited);
    EXPECT_FALSE(alone.borrows());
}

} // namespace
