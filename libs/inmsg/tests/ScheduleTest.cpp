/*
 * Checks when a scheduled message is due, and what the schedule leaves in the registry between
 * launches. Block encodes records into the binary form Load takes, and DueAt evaluates them with a
 * new object each time, so progress can pass from one call to the next only through the values
 * under kKey. The default given to Load counts only while no valid schedule is stored. The last
 * test is separate: it follows a counter file shared by two child processes.
 */
#include "libs/inmsg/store/ScheduleData.h"
#include "libs/inmsg/util/McxUtil.h"

#include "InmsgTestSupport.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>

using namespace inmsgtest;

namespace {

const std::u16string kKey = u"Software\\InmsgTest\\msg\\42";

// A block of records (trigger, kind, interval, endLimit, endUnit) behind its size field.
BYTE* Block(std::initializer_list<WMCXScheduleRecord> records)
{
    // One record gives 4 + 12 = 16 bytes, the size several tests look for in the registry; two
    // give 28.
    const size_t size = 4 + 12 * records.size();
    auto* block = static_cast<BYTE*>(std::malloc(size));
    // Lowest byte first: a size of 16 becomes 10 00 00 00.
    for (int i = 0; i < 4; ++i)
        block[i] = BYTE(size >> (8 * i));
    BYTE* p = block + 4;
    for (const WMCXScheduleRecord& r : records) {
        // Written byte by byte because the four-byte limit sits at offset 6, where a compiler
        // would normally put padding into the struct.
        p[0] = BYTE(r.trigger), p[1] = BYTE(r.trigger >> 8);
        p[2] = BYTE(r.kind), p[3] = BYTE(r.kind >> 8);
        // The cast keeps the bit pattern of a negative interval: -3 is stored as FD FF.
        p[4] = BYTE(r.interval), p[5] = BYTE(uint16_t(r.interval) >> 8);
        for (int i = 0; i < 4; ++i)
            p[6 + i] = BYTE(r.endLimit >> (8 * i));
        p[10] = BYTE(r.endUnit), p[11] = BYTE(r.endUnit >> 8);
        p += 12;
    }
    return block;
}

// One evaluation as a launch does it: a new schedule object each time.
bool DueAt(std::initializer_list<WMCXScheduleRecord> steps, int occasion = 0)
{
    WMCXScheduleDataIter schedule;
    const BYTE codes[12] = {};
    // An empty list stands for a message without a schedule and is passed as null.
    schedule.Load(steps.size() ? Block(steps) : nullptr, kKey, codes);
    return schedule.IsDue(1, occasion);
}

TEST(Schedule, WithoutAnyScheduleOnlyStartUpIsDue)
{
    Profile profile;
    WMCXScheduleDataIter schedule;
    const BYTE codes[12] = {};
    EXPECT_FALSE(schedule.Load(nullptr, kKey, codes));
    // With nothing to load, the occasion alone decides: 0 and 2 are due, 1 is not.
    EXPECT_TRUE(schedule.IsDue(1, 0));
    EXPECT_FALSE(schedule.IsDue(1, 1));
    EXPECT_TRUE(schedule.IsDue(1, 2));
}

TEST(Schedule, EverySevenDaysIsDueOnDayZeroAndSevenNotSix)
{
    Profile profile;
    FakeClock clock;
    // Kind 1 counts days and 0xFFFFFFFF sets no end. After the showing on day 0, six days are too
    // few and seven are enough; a second call on day 7 finds no days passed and is not due.
    const WMCXScheduleRecord weekly{1, 1, 7, 0xFFFFFFFFu, 0};
    EXPECT_TRUE(DueAt({weekly}));
    EXPECT_NE(Profile::GetString(HKEY_CURRENT_USER, kKey, u"LastLaunchTime"), u"");
    clock.AdvanceDays(6);
    EXPECT_FALSE(DueAt({weekly}));
    clock.AdvanceDays(1);
    EXPECT_TRUE(DueAt({weekly}));
    EXPECT_FALSE(DueAt({weekly}));
    // "0" counts as no showing at all.
    Profile::SetString(HKEY_CURRENT_USER, kKey, u"LastLaunchTime", u"0");
    EXPECT_TRUE(DueAt({weekly}));
}

TEST(Schedule, EveryThreeLaunchesForTwoShowings)
{
    Profile profile;
    const WMCXScheduleRecord step{1, 0, 3, 2, 0};
    // An interval of 3 makes launches 0 and 3 due. Launch 6 would be next, but the limit of 2
    // showings is used up.
    const bool expected[] = {true, false, false, true, false, false, false, false, false, false};
    for (size_t launch = 0; launch < std::size(expected); ++launch)
        EXPECT_EQ(DueAt({step}), expected[launch]) << "launch " << launch;
    // The used-up last step stays and keeps answering not due.
    DWORD size = 0;
    // With a null buffer the read returns false but still reports the size of the stored value.
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"Schedule", nullptr, size));
    EXPECT_EQ(size, 16u);
}

TEST(Schedule, IntervalBelowOneAndOpenEndsBehaveAsOneAndNoEnd)
{
    Profile profile;
    for (const WMCXScheduleRecord step : {WMCXScheduleRecord{1, 0, 0, 65535, 0}, WMCXScheduleRecord{1, 0, -3, 0xFFFFFFFFu, 0}}) {
        // Removes the progress of the first record, which would otherwise be used in place of the
        // second.
        RegDeleteTreeW(HKEY_CURRENT_USER, kKey.c_str());
        for (int launch = 0; launch < 4; ++launch)
            EXPECT_TRUE(DueAt({step}));
    }
}

TEST(Schedule, ADelayStepIsDroppedAndTheNextOneEvaluatedInTheSameCall)
{
    Profile profile;
    FakeClock clock;
    // Kind 2 only waits. While it lasts no call is due; the call that finds it over removes it and
    // goes on to the next step at once.
    const WMCXScheduleRecord delay{1, 2, int16_t(-1), 2, 0};
    const WMCXScheduleRecord every{1, 0, 1, 0xFFFFFFFFu, 0};
    EXPECT_FALSE(DueAt({delay, every}));
    EXPECT_FALSE(DueAt({delay, every}));
    clock.AdvanceDays(1);
    EXPECT_TRUE(DueAt({delay, every}));
    // The stored schedule now holds the second step alone, with a fresh start date.
    DWORD size = 0;
    ReadRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"Schedule", nullptr, size);
    // Down from 28 bytes for two records to 16 for one.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(Profile::GetString(HKEY_CURRENT_USER, kKey, u"StartDate"), W(std::to_string(clock.Now())));
    EXPECT_EQ(Profile::GetString(HKEY_CURRENT_USER, kKey, u"LastLaunchCount"), u"1");
    // The delay is passed in again but does not start over, because the stored schedule takes
    // precedence.
    EXPECT_TRUE(DueAt({delay, every}));
}

TEST(Schedule, ALowerTriggerRestoresTheInstalledSchedule)
{
    Profile profile;
    WMCXScheduleDataIter schedule;
    const BYTE codes[12] = {};
    // The record asks for trigger 5 and IsDue is called with 1, which is lower.
    schedule.Load(Block({{5, 0, 1, 0xFFFFFFFFu, 0}}), kKey, codes);
    EXPECT_FALSE(schedule.IsDue(1, 0));
    // The progressed value is gone; the original stays.
    DWORD size = 0;
    EXPECT_FALSE(ReadRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"Schedule", nullptr, size));
    EXPECT_EQ(size, 0u);
    ReadRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"OriginalSchedule", nullptr, size);
    EXPECT_EQ(size, 16u);
}

TEST(Schedule, AStoredScheduleOfTheWrongSizeCountsAsAbsent)
{
    Profile profile;
    // The size field says 99 but only 8 bytes are stored.
    const BYTE bad[8] = {99, 0, 0, 0, 1, 0, 0, 0};
    WriteRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"Schedule", bad, 8);
    WMCXScheduleDataIter schedule;
    const BYTE codes[12] = {};
    EXPECT_TRUE(schedule.Load(Block({{1, 0, 1, 0xFFFFFFFFu, 0}}), kKey, codes));
    DWORD size = 0;
    ReadRegistryBinary(HKEY_CURRENT_USER, kKey.c_str(), u"Schedule", nullptr, size);
    EXPECT_EQ(size, 16u); // the default was installed over it
}

TEST(Schedule, TheInstanceCounterIsSharedBetweenProcesses)
{
    Profile profile;
    const std::string child = std::string(QV_BIN_DIR) + "/inmsg_instance_child";
    ASSERT_TRUE(fs::exists(child));
    struct Child {
        FILE* out = nullptr;
        FILE* in = nullptr;
        pid_t pid = -1;
    };
    // The child holds its count until its input is closed, so the test decides when each one
    // leaves.
    auto start = [&](Child& c) {
        int toChild[2], fromChild[2];
        // Close-on-exec, so that the second child does not keep the first one's input open.
        ASSERT_EQ(::pipe2(toChild, O_CLOEXEC), 0);
        ASSERT_EQ(::pipe2(fromChild, O_CLOEXEC), 0);
        c.pid = ::fork();
        if (c.pid == 0) {
            ::dup2(toChild[0], 0);
            ::dup2(fromChild[1], 1);
            ::close(toChild[1]);
            ::close(fromChild[0]);
            ::execl(child.c_str(), child.c_str(), "InmsgTestCounter", nullptr);
            ::_exit(127);
        }
        ::close(toChild[0]);
        ::close(fromChild[1]);
        c.in = ::fdopen(toChild[1], "w");
        c.out = ::fdopen(fromChild[0], "r");
    };
    auto next = [](Child& c) {
        int n = -1;
        // A failed read gives -1, which no count can be.
        return std::fscanf(c.out, "%d", &n) == 1 ? n : -1;
    };
    auto finish = [&](Child& c) {
        // Closing the input tells the child to leave. It then prints the remaining count, and
        // waiting for its end makes sure the file is final before it is checked.
        std::fclose(c.in);
        const int n = next(c);
        std::fclose(c.out);
        ::waitpid(c.pid, nullptr, 0);
        return n;
    };
    Child first, second;
    start(first);
    // Reading the first number before the second child starts fixes the order of the counts.
    EXPECT_EQ(next(first), 1);
    start(second);
    EXPECT_EQ(next(second), 2);
    const fs::path counter = profile.PrivateTemp() / "_TMPInmsgTestCounter";
    // The count is stored in two bytes, lowest first. The length is given because the string would
    // otherwise end at the zero byte.
    EXPECT_EQ(ReadFile(counter), std::string("\x02\x00", 2));
    EXPECT_EQ(finish(first), 1);
    EXPECT_EQ(ReadFile(counter), std::string("\x01\x00", 2));
    EXPECT_EQ(finish(second), 0);
    // The last process to leave removes the file.
    EXPECT_FALSE(fs::exists(counter));
}

} // namespace
