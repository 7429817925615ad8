/*
 * Checks that zone_file_offset finds the offset from UTC in a zone file's bytes, or gives no value
 * where the C library must decide. Most cases build small files in memory with zone_file and ask
 * for the offset at chosen moments. Another test reads the system's own zone files and compares
 * each decided offset with localtime_r, and the last one does the same for the program's clock.
 * Those two change TZ for the whole process, so each holds a SavedZone first.
 */
#include "posix/streams/zone_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "posix/streams/system_clock.hpp"

namespace calcola {
namespace {

// The offset is in seconds east of UTC, so 3600 is one hour ahead.
struct ZoneType {
    std::int32_t offset;
    bool daylight;
};

// Appends the low `width` bytes of the value, highest byte first, as zone files store numbers:
// 3600 in 4 bytes is 00 00 0E 10.
void put(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width) {
    for (int i = width - 1; i >= 0; --i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// The header takes 44 bytes: 4 of magic, 1 of version, 15 reserved and six 4-byte counts. The
// first two counts, for the standard/wall and UT/local indicators, stay 0 because no such data
// follows. The last one, 4, is the length of the abbreviation text and must match the bytes that
// zone_file writes.
void put_header(std::vector<std::uint8_t>& bytes, char version, std::uint32_t leaps, std::uint32_t transitions,
                std::uint32_t types) {
    bytes.insert(bytes.end(), {'T', 'Z', 'i', 'f', static_cast<std::uint8_t>(version)});
    bytes.resize(bytes.size() + 15, 0);
    for (const std::uint32_t count : {0u, 0u, leaps, transitions, types, 4u}) put(bytes, count, 4);
}

// A zone file as zic writes one: a version 1 block (its times 32 bits wide)
// and, from version 2 on, the same data with 64-bit times and the rule for
// the times after the last transition between line feeds.
std::vector<std::uint8_t> zone_file(const std::vector<std::int64_t>& transitions, const std::vector<int>& type_of,
                                    const std::vector<ZoneType>& types, const std::string& rule, char version = '2',
                                    std::uint32_t leaps = 0) {
    std::vector<std::uint8_t> bytes;
    // Writes a header and its data at the given time width. The order is fixed by the format:
    // transition times, type indexes, type records, abbreviations, leap seconds.
    const auto block = [&](int time_width) {
        put_header(bytes, version, leaps, static_cast<std::uint32_t>(transitions.size()),
                   static_cast<std::uint32_t>(types.size()));
        // A negative time is sign-extended to 64 bits first, so its low 4 or 8 bytes are the right
        // two's complement.
        for (const std::int64_t t : transitions) put(bytes, static_cast<std::uint64_t>(t), time_width);
        for (const int i : type_of) bytes.push_back(static_cast<std::uint8_t>(i));
        for (const ZoneType& type : types) {
            // Going through the unsigned type keeps the bits of a negative offset: -3600 is
            // written as FF FF F1 F0.
            put(bytes, static_cast<std::uint32_t>(type.offset), 4);
            bytes.push_back(type.daylight ? 1 : 0);
            // Index into the abbreviations: every type uses the text at 0, "ZZZ".
            bytes.push_back(0);
        }
        bytes.insert(bytes.end(), {'Z', 'Z', 'Z', 0});
        for (std::uint32_t i = 0; i < leaps; ++i) put(bytes, 0, time_width + 4);
    };
    block(4);
    if (version == '1') return bytes;
    block(8);
    bytes.push_back('\n');
    bytes.insert(bytes.end(), rule.begin(), rule.end());
    bytes.push_back('\n');
    return bytes;
}

constexpr std::int64_t spring = 1'000'000'000;  // the transitions of the zone below
constexpr std::int64_t autumn = 1'020'000'000;
constexpr std::int64_t next_spring = 1'030'000'000;

TEST(ZoneFile, TheOffsetOfTheTypeInForce) {
    // Daylight saving time first: before the first transition the first
    // standard-time type counts, as the C library has it.
    const std::vector<ZoneType> types = {{7200, true}, {3600, false}};
    // The second list gives the type that begins at each transition: daylight in spring, standard
    // in autumn, daylight again at the last one.
    const auto rome_like = zone_file({spring, autumn, next_spring}, {0, 1, 0}, types, "CET-1CEST,M3.5.0,M10.5.0/3");
    struct Case {
        std::int64_t moment;
        std::optional<std::int32_t> offset;
        const char* what;
    };
    const Case cases[] = {
        {spring - 1, 3600, "before the first transition: the first standard-time type"},
        {spring, 7200, "at a transition: its type"},
        {autumn - 1, 7200, "the second before the next"},
        {autumn, 3600, "the next"},
        {next_spring - 1, 3600, "the second before the last"},
        {next_spring, std::nullopt, "after the last: a rule with daylight saving time, left to the C library"},
    };
    for (const Case& c : cases) EXPECT_EQ(zone_file_offset(rome_like, c.moment), c.offset) << c.what;
}

TEST(ZoneFile, AfterTheLastTransitionAFixedRuleOrTheLastType) {
    const std::vector<ZoneType> types = {{32400, false}, {36000, true}};
    struct Case {
        std::string rule;
        std::optional<std::int32_t> offset;
    };
    // The sign in a rule is the reverse of the offset's, as it counts hours west: "JST-9" gives 9
    // * 3600 = 32400, and "XYZ+1:02:03" gives -(3600 + 120 + 3) = -3723. No value is expected for
    // daylight saving time, a name of two letters, text after the offset, an unclosed bracket or
    // 99 hours.
    const Case cases[] = {
        {"JST-9", 32400},
        {"UTC0", 0},
        {"<+0330>-3:30", 12600},
        {"<-03>3", -10800},
        {"XYZ+1:02:03", -3723},
        {"", 36000},
        {"EST5EDT", std::nullopt},
        {"AB-1", std::nullopt},
        {"JST-9x", std::nullopt},
        {"<+05-5", std::nullopt},
        {"JST-99:00", std::nullopt},
    };
    // One second past the only transition, the rule is what counts; the types' own offsets, 32400
    // and 36000, show when it was not used.
    for (const Case& c : cases) {
        EXPECT_EQ(zone_file_offset(zone_file({spring}, {1}, types, c.rule), spring + 1), c.offset)
            << '"' << c.rule << '"';
    }
    // Without transitions the first standard-time type counts, whatever the rule.
    EXPECT_EQ(zone_file_offset(zone_file({}, {}, {{0, false}}, "UTC0"), spring), 0);
    // The daylight type at index 0 is stepped over, and the rule, which is no valid one, does not
    // matter without transitions.
    EXPECT_EQ(zone_file_offset(zone_file({}, {}, {{3600, true}, {-3600, false}}, "X1Y"), spring), -3600);
}

TEST(ZoneFile, FilesThatDoNotDecidePlainlyAreLeftToTheCLibrary) {
    const std::vector<ZoneType> utc = {{0, false}};
    const auto good = zone_file({spring}, {0}, utc, "UTC0");
    // The plain file must decide first; otherwise the refusals below would prove nothing about the
    // one thing each of them changes.
    ASSERT_EQ(zone_file_offset(good, spring), 0);
    EXPECT_EQ(zone_file_offset(zone_file({spring}, {0}, utc, "UTC0", '1'), spring), std::nullopt) << "version 1";
    EXPECT_EQ(zone_file_offset(zone_file({spring}, {0}, utc, "UTC0", '3'), spring), 0) << "version 3";
    EXPECT_EQ(zone_file_offset(zone_file({spring}, {0}, utc, "UTC0", '2', 1), spring), std::nullopt) << "leap seconds";
    // Even at spring - 1 and spring, where the bad index is not the one in force, the whole file
    // is refused.
    for (const std::int64_t moment : {spring - 1, spring, autumn}) {
        EXPECT_EQ(zone_file_offset(zone_file({spring, autumn}, {0, 1}, utc, "UTC0"), moment), std::nullopt)
            << "a transition to a type that is not there, at " << moment;
    }
    EXPECT_EQ(zone_file_offset(zone_file({}, {}, {}, "UTC0"), spring), std::nullopt) << "no type";
    // Every shorter length is tried, from an empty span to a file that lacks just its final line
    // feed.
    for (std::size_t size = 0; size < good.size(); ++size) {
        EXPECT_EQ(zone_file_offset(std::span(good.data(), size), spring), std::nullopt) << "cut at " << size;
    }
    std::vector<std::uint8_t> bad_magic = good;
    bad_magic[0] = 'X';
    EXPECT_EQ(zone_file_offset(bad_magic, spring), std::nullopt);
}

// Reads at most largest_zone_file bytes in one call. A file that can't be opened or read gives an
// empty vector, which zone_file_offset leaves undecided.
std::vector<std::uint8_t> file_bytes(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes(largest_zone_file);
    const int fd = ::open(path.c_str(), O_RDONLY);
    const ssize_t got = fd < 0 ? -1 : ::read(fd, bytes.data(), bytes.size());
    if (fd >= 0) ::close(fd);
    bytes.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return bytes;
}

// TZ as the test found it, given back as it ends.
class SavedZone {
  public:
    // An unset TZ and an empty one mean different things to the C library, so had_ records which
    // it was. The text is copied because a later setenv may invalidate what getenv returned.
    SavedZone() : had_(std::getenv("TZ") != nullptr), zone_(had_ ? std::getenv("TZ") : "") {}
    ~SavedZone() {
        if (had_) {
            ::setenv("TZ", zone_.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }
    // A copy would put TZ back a second time, at the end of its own life.
    SavedZone(const SavedZone&) = delete;
    SavedZone& operator=(const SavedZone&) = delete;

  private:
    // Must stay declared before zone_, whose initializer reads it.
    bool had_;
    std::string zone_;
};

// localtime's offset at `moment` in the zone of that file.
long library_offset(const std::filesystem::path& path, std::int64_t moment) {
    // After a colon the C library takes the rest as the file to read, not as a rule. TZ stays
    // changed on return, so the caller must hold a SavedZone.
    std::string zone = ":";
    zone += path.native();
    ::setenv("TZ", zone.c_str(), 1);
    ::tzset();
    const std::time_t t = static_cast<std::time_t>(moment);
    tm local{};
    ::localtime_r(&t, &local);
    return local.tm_gmtoff;
}

// Every zone of the system's database, at moments from 1938 to 2039:
// wherever the file decides, it decides as the C library does.
TEST(ZoneFile, TheSystemsZonesAsTheCLibraryReadsThem) {
    const std::filesystem::path database = "/usr/share/zoneinfo";
    if (!std::filesystem::is_directory(database)) GTEST_SKIP() << "no zone database here";
    const SavedZone saved;
    // The first moment is negative and the last lies beyond 2^31 - 1 = 2147483647, so both signs
    // and times wider than 32 bits are covered.
    const std::int64_t moments[] = {-1'000'000'000, 1'000'000'000, 1'700'000'000,
                                    1'780'000'000,  1'798'000'000, 2'200'000'000};
    int decided = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(database)) {
        // A file at or above the limit is skipped, as file_bytes could return just its beginning.
        if (!entry.is_regular_file() || entry.file_size() >= largest_zone_file) continue;
        const std::vector<std::uint8_t> bytes = file_bytes(entry.path());
        for (const std::int64_t moment : moments) {
            const std::optional<std::int32_t> offset = zone_file_offset(bytes, moment);
            // No value is an accepted answer here, also for files in the directory that are not
            // zone files.
            if (!offset) continue;
            ++decided;
            ASSERT_EQ(*offset, library_offset(entry.path(), moment)) << entry.path() << " at " << moment;
        }
    }
    // Without this count the test would pass even if zone_file_offset never gave a value.
    EXPECT_GT(decided, 0) << "not one zone decided";
    const std::filesystem::path utc = database / "Etc/UTC";
    if (std::filesystem::exists(utc)) {
        EXPECT_EQ(zone_file_offset(file_bytes(utc), 1'780'000'000), 0);
    }
}

// The program's clock with no TZ reads the system's zone file itself: the
// time of day is the C library's.
TEST(SystemClock, TheTimeOfDayAsLocaltimeGivesIt) {
    // Declared before TZ is removed, so that the later tests get it back even when a check fails.
    const SavedZone saved;
    ::unsetenv("TZ");
    ::tzset();
    for (const std::time_t moment : {std::time_t{1'000'000'000}, std::time_t{1'783'000'123}, std::time(nullptr)}) {
        // 990,000,000 nanoseconds are 99 hundredths of 10,000,000 each, the largest value the
        // field can hold; rounding up would give 100.
        const timespec now{moment, 990'000'000};
        tm local{};
        ::localtime_r(&moment, &local);
        const TimeOfDay time = local_time_of_day_at(now);
        EXPECT_EQ(time.hours, local.tm_hour) << moment;
        EXPECT_EQ(time.minutes, local.tm_min) << moment;
        EXPECT_EQ(time.seconds, local.tm_sec) << moment;
        EXPECT_EQ(time.hundredths, 99);
    }
}

}  // namespace
}  // namespace calcola
