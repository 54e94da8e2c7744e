#include "AggregationTally.h"

#include "Aggregator.h"
#include "FamilyClassifier.h"
#include "HashIndex.h"
#include "Naming.h"
#include "TextRules.h"

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <numeric>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tarnvik {
namespace {

using Aggregator::firstYear;
using Aggregator::lastYear;

// Texts that differ only in Unicode composition name the same camera, lens or clip.
std::string groupingKey(std::string_view text) {
    return text::composed(text);
}

// One distinct (make, model, raw lens text) triple of the records: what its texts decide,
// worked out once.
struct Entry {
    std::string_view make;
    std::string_view model;
    std::string_view rawLens;
    int camera = 0;
    std::string lensKey;
    FamilyClassifier::Traits traits;
    int apple = -1;       // its Apple tables, when grouped as an Apple phone lens
    bool dropped = false; // an Apple front lens while front cameras are left out
    int lens = -1;        // its lens summary, made when its first record is counted
    int rawString = -1;   // its place among that summary's raw lens texts

    bool matches(const MediaRecord& record, std::string_view raw) const {
        return raw == rawLens && record.model == model && record.make == make;
    }
};

struct Camera {
    std::string name;
    std::string vendor; // fixed by the first record that yields the name
};

struct AppleTables {
    std::string focalText; // the one of smallest value met; the first on a tie
    double focalValue = 0;
    std::string apertureText;
    std::vector<std::pair<std::int64_t, std::int64_t>> histogram; // 35 mm length, count
};

struct RawString {
    std::string groupingKey;
    std::string_view text;
    std::int64_t count = 0;
};

using FamilyTally = std::array<std::int64_t, allFamilies.size()>;

// A date text with what its comparisons need to know.
struct Date {
    std::string_view text;
    bool ascii = true;
};

struct Lens {
    int camera = 0;
    std::string id;
    std::int64_t photos = 0;
    std::int64_t videos = 0;
    std::vector<RawString> rawStrings;
    FamilyTally families{};
    Date firstDate;
    Date lastDate;
    std::vector<int> yearRows; // by year code, into the run's year rows; -1 for none
};

// The year cells of one lens and year, one per family; year code 0 stands for no year, else
// the year less 1899.
struct YearRow {
    int lens = 0;
    int year = 0;
    FamilyTally photos{};
    FamilyTally videos{};
};

constexpr std::size_t yearCodes = lastYear - firstYear + 2;

struct Deferred {
    const MediaRecord* record;
    Entry* entry;
};

int yearCode(std::optional<std::int64_t> year) {
    return year ? static_cast<int>(*year - firstYear + 1) : 0;
}

bool isEarlier(std::string_view a, std::string_view b) {
    return text::standardCompare(a, b) < 0;
}

bool isEarlier(const Date& a, const Date& b) {
    return a.ascii && b.ascii ? text::byteCompare(a.text, b.text) < 0 : isEarlier(a.text, b.text);
}

// The working state of one aggregation.
class Run {
public:
    explicit Run(const AggregationOptions& options) : options_(options) {}

    void consider(const MediaRecord& record);
    void countDeferredVideos();
    Aggregation assemble();

private:
    void rememberStill(std::string_view identifier);
    bool stillSeen(std::string_view identifier) const;
    Entry& entryOf(const MediaRecord& record);
    void makeEntry(Entry& entry, const MediaRecord& record);
    int cameraOf(const MediaRecord& record);
    void addAppleSample(const Entry& entry, std::int64_t focal35);
    int appleTables(const Naming::AppleLens& lens);
    void count(const MediaRecord& record, Entry& entry, bool video);
    Lens& lensOf(Entry& entry);
    void countYear(Lens& lens, bool video, std::string_view date, Family family);
    std::string appleLensName(std::string_view key) const;
    std::vector<YearCell> yearCells(const std::vector<std::string>& lensNames) const;

    AggregationOptions options_;
    Aggregation result_;

    HashIndex entryIndex_;
    std::deque<Entry> entries_;
    Entry* lastEntry_ = nullptr; // records come in runs of one camera and lens

    std::unordered_map<std::string, int> cameraIndex_;
    std::vector<Camera> cameras_;
    std::map<std::pair<int, std::string>, int> lensIndex_;
    std::vector<Lens> lenses_;
    std::unordered_map<std::string, int> appleIndex_;
    std::vector<AppleTables> apple_;
    std::vector<YearRow> yearRows_;

    HashIndex stillIndex_;
    std::vector<std::string_view> stills_;        // content identifiers of the pictures
    std::deque<std::string> composedIdentifiers_; // the composed forms of non-ASCII ones
    std::vector<Deferred> deferred_;
};

void Run::consider(const MediaRecord& record) {
    const bool video = record.isVideo();
    if (video && !options_.includeVideos) {
        return;
    }
    ++result_.scanned;
    const std::string_view identifier = record.contentIdentifier;
    if (!video && !identifier.empty()) {
        rememberStill(identifier);
    }
    if (record.model.empty()) {
        ++(video ? result_.noCameraVideos : result_.noCameraPhotos);
        return;
    }
    Entry& entry = entryOf(record);
    if (entry.dropped) {
        return;
    }
    if (entry.apple >= 0 && record.focalLength35) {
        addAppleSample(entry, *record.focalLength35);
    }
    // A clip waits until every still has shown its identifier.
    if (video && !identifier.empty()) {
        deferred_.push_back({&record, &entry});
        return;
    }
    count(record, entry, video);
}

void Run::countDeferredVideos() {
    for (const auto& [record, entry] : deferred_) {
        if (stillSeen(record->contentIdentifier)) {
            ++result_.livePhotoClips;
        } else {
            count(*record, *entry, true);
        }
    }
}

// The identifier as identifiers compare, with its digest; a non-ASCII one is composed into
// `storage`.
std::pair<std::string_view, TextDigest> comparable(std::string_view identifier,
                                                   std::string& storage) {
    const TextDigest digest = TextDigest::of(identifier);
    if (digest.ascii) {
        return {identifier, digest};
    }
    storage = groupingKey(identifier);
    return {storage, TextDigest::of(storage)};
}

void Run::rememberStill(std::string_view identifier) {
    std::string composed;
    // Named variables: clang 14 cannot capture structured bindings in lambdas.
    const auto comparableKey = comparable(identifier, composed);
    const std::string_view key = comparableKey.first;
    const TextDigest digest = comparableKey.second;
    const auto [index, added] = stillIndex_.insert(
        digest.hash, [&](int i) { return stills_[static_cast<std::size_t>(i)] == key; },
        static_cast<int>(stills_.size()));
    if (added) {
        stills_.push_back(
            composed.empty() ? key : composedIdentifiers_.emplace_back(std::move(composed)));
    }
}

bool Run::stillSeen(std::string_view identifier) const {
    std::string composed;
    const auto comparableKey = comparable(identifier, composed);
    const std::string_view key = comparableKey.first;
    return stillIndex_.find(comparableKey.second.hash, [&](int i) {
        return stills_[static_cast<std::size_t>(i)] == key;
    }) >= 0;
}

Entry& Run::entryOf(const MediaRecord& record) {
    const std::string_view rawLens = Naming::rawLensString(record);
    if (lastEntry_ && lastEntry_->matches(record, rawLens)) {
        return *lastEntry_;
    }
    const std::uint64_t hash =
        TextDigest::of(rawLens, TextDigest::of(record.model, TextDigest::of(record.make).hash).hash)
            .hash;
    const auto [index, added] = entryIndex_.insert(
        hash, [&](int i) { return entries_[static_cast<std::size_t>(i)].matches(record, rawLens); },
        static_cast<int>(entries_.size()));
    if (added) {
        Entry& entry = entries_.emplace_back();
        entry.make = record.make;
        entry.model = record.model;
        entry.rawLens = rawLens;
        makeEntry(entry, record);
    }
    lastEntry_ = &entries_[static_cast<std::size_t>(index)];
    return *lastEntry_;
}

// The first record that yields a camera name fixes the camera's vendor.
int Run::cameraOf(const MediaRecord& record) {
    std::string name = Naming::cameraName(record.make, record.model);
    auto [camera, added] =
        cameraIndex_.try_emplace(groupingKey(name), static_cast<int>(cameras_.size()));
    if (added) {
        cameras_.push_back({std::move(name), Naming::vendorName(record.make, record.model)});
    }
    return camera->second;
}

void Run::addAppleSample(const Entry& entry, std::int64_t focal35) {
    auto& histogram = apple_[static_cast<std::size_t>(entry.apple)].histogram;
    auto bin = std::find_if(histogram.begin(), histogram.end(),
                            [&](const auto& b) { return b.first == focal35; });
    if (bin == histogram.end()) {
        histogram.emplace_back(focal35, 1);
    } else {
        ++bin->second;
    }
}

void Run::makeEntry(Entry& entry, const MediaRecord& record) {
    entry.camera = cameraOf(record);
    entry.lensKey = entry.rawLens;
    entry.traits.cropFactor = FamilyClassifier::cropFactor(record.model);
    if (Naming::vendor(record.make) != "Apple") {
        return;
    }
    const auto apple = Naming::AppleLens::parse(entry.rawLens, record.make);
    if (!apple) {
        return;
    }
    entry.traits.applePosition = apple->position;
    if (apple->position == Naming::Position::front && !options_.includeFront) {
        entry.dropped = true;
    } else if (options_.normalizeApple) {
        entry.apple = appleTables(*apple);
        entry.lensKey = apple->key();
    }
}

// Called once per distinct lens text, in the order the texts first appear; as a text met
// again changes nothing, this gives the tables the record-by-record rules give.
int Run::appleTables(const Naming::AppleLens& lens) {
    auto [found, added] =
        appleIndex_.try_emplace(groupingKey(lens.key()), static_cast<int>(apple_.size()));
    const double value = lens.focalValue().value_or(0);
    if (added) {
        apple_.push_back({lens.focalText, value, lens.apertureText, {}});
    } else if (AppleTables& tables = apple_[found->second]; tables.focalValue > value) {
        tables.focalText = lens.focalText;
        tables.focalValue = value;
    }
    apple_[found->second].apertureText = lens.apertureText;
    return found->second;
}

void Run::count(const MediaRecord& record, Entry& entry, bool video) {
    Lens& lens = lensOf(entry);
    ++(video ? lens.videos : lens.photos);
    ++lens.rawStrings[entry.rawString].count;
    const Family family = FamilyClassifier::family(record, entry.traits);
    ++lens.families[static_cast<std::size_t>(family)];
    countYear(lens, video, record.dateTimeOriginal, family);
    if (const Date date{record.dateTimeOriginal, text::isAscii(record.dateTimeOriginal)};
        !date.text.empty()) {
        if (lens.firstDate.text.empty() || isEarlier(date, lens.firstDate)) {
            lens.firstDate = date;
        }
        if (isEarlier(lens.lastDate, date)) {
            lens.lastDate = date;
        }
    }
}

Lens& Run::lensOf(Entry& entry) {
    if (entry.lens < 0) {
        auto [found, added] = lensIndex_.try_emplace({entry.camera, groupingKey(entry.lensKey)},
                                                     static_cast<int>(lenses_.size()));
        if (added) {
            Lens& lens = lenses_.emplace_back();
            lens.camera = entry.camera;
            lens.id = entry.lensKey;
        }
        entry.lens = found->second;
        auto& rawStrings = lenses_[entry.lens].rawStrings;
        std::string key = groupingKey(entry.rawLens);
        auto raw = std::find_if(rawStrings.begin(), rawStrings.end(),
                                [&](const RawString& r) { return r.groupingKey == key; });
        entry.rawString = static_cast<int>(raw - rawStrings.begin());
        if (raw == rawStrings.end()) {
            rawStrings.push_back({std::move(key), entry.rawLens, 0});
        }
    }
    return lenses_[entry.lens];
}

void Run::countYear(Lens& lens, bool video, std::string_view date, Family family) {
    if (lens.yearRows.empty()) {
        lens.yearRows.assign(yearCodes, -1);
    }
    const int code = yearCode(Aggregator::year(date));
    int& row = lens.yearRows[static_cast<std::size_t>(code)];
    if (row < 0) {
        row = static_cast<int>(yearRows_.size());
        yearRows_.push_back({static_cast<int>(&lens - lenses_.data()), code, {}, {}});
    }
    YearRow& counts = yearRows_[static_cast<std::size_t>(row)];
    ++(video ? counts.videos : counts.photos)[static_cast<std::size_t>(family)];
}

std::string Run::appleLensName(std::string_view key) const {
    const bool front = key.find("|front|") != std::string_view::npos;
    const auto found = appleIndex_.find(groupingKey(key));
    const AppleTables* tables = found == appleIndex_.end() ? nullptr : &apple_[found->second];
    const std::string focal = tables ? tables->focalText : "?";
    const std::string aperture = tables ? tables->apertureText : "?";
    if (!tables || tables->histogram.empty()) {
        return std::string(front ? "Front" : "Back") + " " + focal + " mm f/" + aperture;
    }
    std::int64_t samples = 0;
    std::pair<std::int64_t, std::int64_t> mode = tables->histogram.front();
    for (const auto& bin : tables->histogram) {
        samples += bin.second;
        if (bin.second > mode.second || (bin.second == mode.second && bin.first < mode.first)) {
            mode = bin;
        }
    }
    // Too few samples of a back lens to tell its role.
    const std::string_view label =
        front || samples >= 5 ? Naming::appleLabel(front, mode.first) : "Back";
    return std::string(label) + " " + std::to_string(mode.first) + " mm f/" + aperture + " (" +
           focal + " mm)";
}

bool byTotalThenBytes(std::int64_t totalA, std::string_view nameA, std::int64_t totalB,
                      std::string_view nameB) {
    if (totalA != totalB) {
        return totalA > totalB;
    }
    return text::byteCompare(nameA, nameB) < 0;
}

LensSummary summaryOf(const Lens& lens, std::string name) {
    LensSummary summary(lens.id, std::move(name));
    summary.photos = lens.photos;
    summary.videos = lens.videos;
    for (const RawString& raw : lens.rawStrings) {
        summary.rawStrings.emplace(raw.text, raw.count);
    }
    summary.firstDate = lens.firstDate.text;
    summary.lastDate = lens.lastDate.text;
    for (Family family : allFamilies) {
        if (auto count = lens.families[static_cast<std::size_t>(family)]; count > 0) {
            summary.familyCounts.emplace(family, count);
        }
    }
    return summary;
}

Aggregation Run::assemble() {
    std::vector<std::string> lensNames;
    lensNames.reserve(lenses_.size());
    for (const Lens& lens : lenses_) {
        lensNames.push_back(text::hasCharacterPrefix(lens.id, "apple|") ? appleLensName(lens.id)
                                                                        : lens.id);
    }
    std::vector<int> cameraOrder(cameras_.size(), -1);
    for (std::size_t i = 0; i < lenses_.size(); ++i) {
        const Lens& lens = lenses_[i];
        int& place = cameraOrder[static_cast<std::size_t>(lens.camera)];
        if (place < 0) {
            place = static_cast<int>(result_.cameras.size());
            const Camera& camera = cameras_[static_cast<std::size_t>(lens.camera)];
            result_.cameras.emplace_back(camera.name, camera.vendor);
        }
        result_.cameras[static_cast<std::size_t>(place)].lenses.push_back(
            summaryOf(lens, lensNames[i]));
    }
    for (CameraSummary& camera : result_.cameras) {
        std::stable_sort(camera.lenses.begin(), camera.lenses.end(),
                         [](const LensSummary& a, const LensSummary& b) {
                             return byTotalThenBytes(a.total(), a.name, b.total(), b.name);
                         });
    }
    std::stable_sort(result_.cameras.begin(), result_.cameras.end(),
                     [](const CameraSummary& a, const CameraSummary& b) {
                         return byTotalThenBytes(a.total(), a.name, b.total(), b.name);
                     });
    result_.years = yearCells(lensNames);
    return std::move(result_);
}

std::vector<YearCell> Run::yearCells(const std::vector<std::string>& lensNames) const {
    // Ranks of the lenses by camera name, then lens key, so the cells sort on numbers.
    std::vector<int> byName(lenses_.size());
    std::iota(byName.begin(), byName.end(), 0);
    std::sort(byName.begin(), byName.end(), [this](int a, int b) {
        const Lens& x = lenses_[static_cast<std::size_t>(a)];
        const Lens& y = lenses_[static_cast<std::size_t>(b)];
        if (int c = text::standardCompare(cameras_[static_cast<std::size_t>(x.camera)].name,
                                          cameras_[static_cast<std::size_t>(y.camera)].name);
            c != 0) {
            return c < 0;
        }
        return isEarlier(x.id, y.id);
    });
    std::vector<int> rank(lenses_.size());
    for (std::size_t i = 0; i < byName.size(); ++i) {
        rank[static_cast<std::size_t>(byName[i])] = static_cast<int>(i);
    }
    std::vector<const YearRow*> order;
    order.reserve(yearRows_.size());
    for (const YearRow& row : yearRows_) {
        order.push_back(&row);
    }
    std::sort(order.begin(), order.end(), [&rank](const YearRow* a, const YearRow* b) {
        return std::pair(a->year, rank[static_cast<std::size_t>(a->lens)]) <
               std::pair(b->year, rank[static_cast<std::size_t>(b->lens)]);
    });
    std::vector<YearCell> cells;
    for (const YearRow* row : order) {
        const Lens& lens = lenses_[static_cast<std::size_t>(row->lens)];
        const Camera& camera = cameras_[static_cast<std::size_t>(lens.camera)];
        std::optional<std::int64_t> year;
        if (row->year > 0) {
            year = firstYear - 1 + row->year;
        }
        // Cells of one year, camera and lens come in family order.
        for (Family family : allFamilies) {
            const auto photos = row->photos[static_cast<std::size_t>(family)];
            const auto videos = row->videos[static_cast<std::size_t>(family)];
            if (photos + videos > 0) {
                cells.push_back({year, camera.name, camera.vendor, lens.id,
                                 lensNames[static_cast<std::size_t>(row->lens)], family, photos,
                                 videos});
            }
        }
    }
    return cells;
}

} // namespace

struct AggregationTally::State {
    explicit State(const AggregationOptions& options) : run(options) {}
    Run run;
};

AggregationTally::AggregationTally(const AggregationOptions& options)
    : state_(std::make_unique<State>(options)) {}

AggregationTally::~AggregationTally() = default;
AggregationTally::AggregationTally(AggregationTally&&) noexcept = default;
AggregationTally& AggregationTally::operator=(AggregationTally&&) noexcept = default;

void AggregationTally::add(const MediaRecord& record) {
    state_->run.consider(record);
}

Aggregation AggregationTally::assemble() && {
    state_->run.countDeferredVideos();
    return state_->run.assemble();
}

} // namespace tarnvik
