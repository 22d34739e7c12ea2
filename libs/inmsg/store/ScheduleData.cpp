/*
 * Decides whether a scheduled action is due by walking 12-byte steps in a malloc'd block, with the
 * progress kept in the registry. Load picks the stored block or installs the default one, and
 * IsDue then reads steps from the cursor, updating the launch count, last time and start date as
 * it goes. A step that is used up is cut from the front of the block and the shorter block is
 * stored, so the next process resumes at the current step. Kinds 5 and 6 also depend on the
 * instance count, so SetInstanceName and IncrementInstanceCount have to run before IsDue meets
 * such steps. The base class owns the block and frees it when it is replaced or destroyed.
 */
#include "libs/inmsg/store/ScheduleData.h"

#include "libs/inmsg/util/Clock.h"
#include "libs/inmsg/util/McxUtil.h"

#include "platform/win/File.h"
#include "platform/win/LastError.h"
#include "platform/win/Registry.h"
#include "platform/win/Sync.h"
#include "platform/win/WString.h"
#include "platform/win/WinError.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr DWORD kRecordSize = 12;
constexpr int64_t kDay = 86400;

DWORD Read32(const BYTE* p)
{
    // Little-endian and read byte by byte, so p needs no alignment; the end limit of a record sits
    // at offset 6.
    return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24;
}

WORD Read16(const BYTE* p)
{
    return WORD(p[0] | p[1] << 8);
}

void Write32(BYTE* p, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = BYTE(v >> (8 * i));
}

bool NoEnd(const WMCXScheduleRecord& r)
{
    // Two markers mean "no end": all 32 bits set, or 65535. A real limit of 65535 can therefore
    // not be expressed.
    return r.endLimit == 0xFFFFFFFFu || r.endLimit == 65535;
}

// Kinds 0, 1, 5 at start-up; 3, 4, 6 at exit; the others always.
bool AppliesOn(WORD kind, int occasion)
{
    switch (kind) {
    case 0:
    case 1:
    case 5:
        return occasion == 0 || occasion == 2;
    case 3:
    case 4:
    case 6:
        return occasion == 1;
    default:
        return true;
    }
}

std::u16string Decimal(int64_t value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// ---- WMCXDataIter ----

WMCXDataIter::WMCXDataIter() = default;

WMCXDataIter::~WMCXDataIter()
{
    std::free(m_data);
}

bool WMCXDataIter::SetData(BYTE* block, int kind)
{
    // The kind is taken over even when the block is null and the old data stays.
    m_kind = kind;
    if (!block)
        return false;
    std::free(m_data);
    m_data = block;
    // The first four bytes hold the size of the whole block, themselves included; records start
    // behind them.
    m_cursor = block + 4;
    return true;
}

DWORD WMCXDataIter::BlockSize() const
{
    return m_data ? Read32(m_data) : 0;
}

bool WMCXDataIter::HasRecord() const
{
    if (!m_data || !m_cursor)
        return false;
    const size_t offset = size_t(m_cursor - m_data);
    const DWORD size = BlockSize();
    // The offset is compared first so that the unsigned subtraction cannot wrap. A block of size
    // 28 holds two records: offsets 4 and 16 pass, while 28 leaves 0 bytes and fails.
    return offset <= size && size - offset >= kRecordSize;
}

int WMCXDataIter::ReadRecord(WMCXScheduleRecord& record, bool advance)
{
    if (m_kind != 0 || !HasRecord())
        return 10;
    const BYTE* p = m_cursor;
    record.trigger = Read16(p);
    record.kind = Read16(p + 2);
    record.interval = int16_t(Read16(p + 4));
    record.endLimit = Read32(p + 6);
    record.endUnit = Read16(p + 10);
    if (advance)
        m_cursor += kRecordSize;
    return 0;
}

// ---- WMCXScheduleDataIter ----

WMCXScheduleDataIter::WMCXScheduleDataIter() = default;

WMCXScheduleDataIter::~WMCXScheduleDataIter() = default;

bool WMCXScheduleDataIter::Load(BYTE* defaultBlock, const std::u16string& keyPath, const BYTE* codes)
{
    // Set whatever the outcome, so IsLoaded tells that Load ran, not that a schedule was found.
    m_loaded = true;
    std::u16string code[3];
    // Each code takes up to four bytes and ends early at a zero byte. An empty code, or no codes
    // at all, leaves that value directly under keyPath.
    for (int slot = 0; codes && slot < 3; ++slot)
        for (int i = 0; i < 4 && codes[slot * 4 + i]; ++i)
            code[slot] += char16_t(codes[slot * 4 + i]);
    auto path = [&](const std::u16string& c) { return c.empty() ? keyPath : keyPath + u"\\" + c; };
    m_scheduleKeyPath = path(code[0]);
    m_launchKeyPath = path(code[1]);
    m_startKeyPath = path(code[2]);

    BYTE* stored = nullptr;
    DWORD size = 0;
    BYTE* kept = nullptr;
    if (ReadStoredSchedule(stored, size)) {
        // A stored schedule carries the progress made so far and beats the default, which is freed
        // here because Load owns it either way.
        std::free(defaultBlock);
        kept = stored;
    } else if (defaultBlock) {
        kept = defaultBlock;
        const DWORD blockSize = Read32(kept);
        // First use: the block is stored twice, once as the working copy that shrinks and once as
        // the copy IsDue can go back to. The start date is set with it because limits in days
        // count from there.
        WriteSchedule(kept, blockSize);
        WriteOriginalSchedule(kept, blockSize);
        DeleteStartDate();
        SetStartDate(MRVMCX::Now());
    }
    return SetData(kept, 0);
}

bool WMCXScheduleDataIter::ReadStoredSchedule(BYTE*& block, DWORD& size)
{
    block = nullptr;
    size = 0;
    const struct {
        // The order matters: the user's working copy first, then the machine's schedule, then the
        // user's untouched original. After DeleteSchedule the same search therefore finds one of
        // the latter two.
        HKEY root;
        const char16_t* name;
    } places[] = {{HKEY_CURRENT_USER, u"Schedule"}, {HKEY_LOCAL_MACHINE, u"Schedule"}, {HKEY_CURRENT_USER, u"OriginalSchedule"}};
    for (const auto& place : places) {
        DWORD needed = 0;
        // A call without a buffer asks only for the size; 0 moves on to the next place.
        ReadRegistryBinary(place.root, m_scheduleKeyPath.c_str(), place.name, nullptr, needed);
        if (needed == 0)
            continue;
        auto* data = static_cast<BYTE*>(std::malloc(needed));
        if (!data)
            return false;
        DWORD got = needed;
        // The size field must equal the number of bytes read, since later bounds checks rely on
        // it. A value that fails ends the search instead of trying the next place. On success the
        // caller owns the block.
        if (!ReadRegistryBinary(place.root, m_scheduleKeyPath.c_str(), place.name, data, got) || got < 4 ||
            Read32(data) != got) {
            std::free(data);
            return false;
        }
        block = data;
        size = got;
        return true;
    }
    return false;
}

void WMCXScheduleDataIter::WriteSchedule(const BYTE* block, DWORD size)
{
    WriteRegistryBinary(HKEY_CURRENT_USER, m_scheduleKeyPath.c_str(), u"Schedule", block, size);
}

void WMCXScheduleDataIter::WriteOriginalSchedule(const BYTE* block, DWORD size)
{
    WriteRegistryBinary(HKEY_CURRENT_USER, m_scheduleKeyPath.c_str(), u"OriginalSchedule", block, size);
}

void WMCXScheduleDataIter::DeleteSchedule()
{
    DeleteRegistryValue(HKEY_CURRENT_USER, m_scheduleKeyPath.c_str(), u"Schedule");
}

int WMCXScheduleDataIter::GetLastLaunchCount()
{
    const WStringEx text = ReadRegistryString(HKEY_CURRENT_USER, m_launchKeyPath.c_str(), u"LastLaunchCount");
    return text.IsEmpty() ? 0 : _wtoi(text.GetText());
}

void WMCXScheduleDataIter::SetLastLaunchCount(int count)
{
    WriteRegistryString(HKEY_CURRENT_USER, m_launchKeyPath.c_str(), u"LastLaunchCount", Decimal(count).c_str());
}

bool WMCXScheduleDataIter::GetLastLaunchTime(int64_t& time)
{
    const WStringEx text = ReadRegistryString(HKEY_CURRENT_USER, m_launchKeyPath.c_str(), u"LastLaunchTime");
    // 0 stands for "never recorded", which is also what the false result says.
    time = text.IsEmpty() ? 0 : _wtoi64(text.GetText());
    return time != 0;
}

void WMCXScheduleDataIter::SetLastLaunchTime(int64_t time)
{
    WriteRegistryString(HKEY_CURRENT_USER, m_launchKeyPath.c_str(), u"LastLaunchTime", Decimal(time).c_str());
}

bool WMCXScheduleDataIter::GetStartDate(int64_t& time)
{
    const WStringEx text = ReadRegistryString(HKEY_CURRENT_USER, m_startKeyPath.c_str(), u"StartDate");
    time = text.IsEmpty() ? 0 : _wtoi64(text.GetText());
    return time != 0;
}

void WMCXScheduleDataIter::SetStartDate(int64_t time)
{
    WriteRegistryString(HKEY_CURRENT_USER, m_startKeyPath.c_str(), u"StartDate", Decimal(time).c_str());
}

void WMCXScheduleDataIter::DeleteStartDate()
{
    DeleteRegistryValue(HKEY_CURRENT_USER, m_startKeyPath.c_str(), u"StartDate");
}

bool WMCXScheduleDataIter::DropPassedRecords()
{
    if (!m_data || !m_cursor)
        return false;
    const size_t offset = size_t(m_cursor - m_data);
    const DWORD size = BlockSize();
    if (offset <= 4 || offset > size || size - offset < kRecordSize)
        return false; // nothing passed, or no record left: the last one is never dropped
    // Cuts off a trailing partial record. With size 40 and the cursor at 16, 24 bytes remain and
    // the new block has size 28.
    const DWORD remaining = DWORD((size - offset) / kRecordSize * kRecordSize);
    auto* block = static_cast<BYTE*>(std::malloc(4 + remaining));
    if (!block)
        return false;
    Write32(block, 4 + remaining);
    // The copy has to come before SetData, which frees the block m_cursor points into. SetData
    // also puts the cursor on the first remaining record.
    std::memcpy(block + 4, m_cursor, remaining);
    SetData(block, 0);
    WriteSchedule(block, 4 + remaining);
    return true;
}

bool WMCXScheduleDataIter::CheckLaunchCount(const WMCXScheduleRecord& record, bool& stop)
{
    // An interval below 1 counts as 1, which also keeps the modulo below from dividing by zero.
    const int interval = record.interval < 1 ? 1 : record.interval;
    const int n = GetLastLaunchCount();
    // n is the count before this launch; the stored count grows whether or not the launch turns
    // out to be due.
    SetLastLaunchCount(n + 1);
    if (interval == 1 || n % interval == 0) {
        if (NoEnd(record)) {
            stop = true;
            return true;
        }
        // The limit counts showings, not launches. With interval 3 and limit 2, n = 0 and n = 3
        // are due (0 and 1 are below 2), while n = 6 gives 2 and is not.
        if (record.endUnit == 0 && int64_t(n / interval) < int64_t(int32_t(record.endLimit))) {
            stop = true;
            return true;
        }
    }
    return false;
}

bool WMCXScheduleDataIter::IsDue(int trigger, int occasion)
{
    // Both cases answer without touching the registry or the cursor.
    if (occasion == 2 || (occasion == 0 && IsEmpty()))
        return true;
    bool stop = false;
    bool result = false;
    WMCXScheduleRecord record;
    while (!stop && ReadRecord(record, true) == 0) {
        bool skipDrop = false;
        const int64_t now = MRVMCX::Now();
        const int64_t limit = int64_t(int32_t(record.endLimit));
        if (record.trigger == trigger) {
            // The step belongs to the other occasion: it stays current and nothing is due now.
            if (!AppliesOn(record.kind, occasion)) {
                stop = true;
                result = false;
            } else {
                switch (record.kind) {
                case 0:
                case 3:
                    result = CheckLaunchCount(record, stop);
                    break;
                case 1:
                case 4: {
                    stop = true;
                    int64_t last = 0;
                    // The first showing is due at once and only records its time; neither the
                    // count nor the end limit is looked at.
                    if (!GetLastLaunchTime(last)) {
                        SetLastLaunchTime(now);
                        // With interval 7 at least 604800 seconds must have passed since the last
                        // showing. Until then stop stays true and the step is kept.
                        result = true;
                    } else if (now - last < int64_t(record.interval) * kDay) {
                        // not due yet
                    } else {
                        SetLastLaunchTime(now);
                        if (NoEnd(record)) {
                            result = true;
                        } else if (record.endUnit == 0) {
                            // The very first showing was not counted, so limit 3 with a count
                            // starting at 0 allows three: that one, then n = 1 and n = 2. At n = 3
                            // stop is cleared and the loop goes on to the next step.
                            const int n = GetLastLaunchCount() + 1;
                            if (n < limit) {
                                SetLastLaunchCount(n);
                                result = true;
                            } else {
                                stop = false;
                            }
                        } else if (record.endUnit == 1) {
                            int64_t start = 0;
                            if (!GetStartDate(start)) {
                                SetStartDate(now);
                                start = now;
                            }
                            // Days run from the start date, and the exact limit still counts:
                            // limit 30 holds up to 2592000 seconds.
                            if (now - start <= limit * kDay)
                                result = true;
                            else
                                stop = false;
                        }
                    }
                    break;
                }
                case 2:
                    // A waiting step: it never makes the result true, it only holds back the steps
                    // behind it. Without an end it holds them back for good. With a launch limit
                    // of 3, counts 0, 1 and 2 are swallowed, and the fourth call passes on to the
                    // next step at once.
                    if (NoEnd(record)) {
                        stop = true;
                    } else if (record.endUnit == 0) {
                        const int n = GetLastLaunchCount();
                        if (n < limit) {
                            SetLastLaunchCount(n + 1);
                            stop = true;
                        }
                    } else if (record.endUnit == 1) {
                        int64_t last = 0;
                        if (!GetLastLaunchTime(last)) {
                            SetLastLaunchTime(now);
                            stop = true;
                        } else {
                            int64_t start = 0;
                            if (!GetStartDate(start)) {
                                SetStartDate(now);
                                start = now;
                            }
                            stop = now - start <= limit * kDay;
                        }
                    }
                    break;
                case 5:
                    // Only the instance that found itself first counts a launch; for a further
                    // instance the step stays as it is and nothing is due.
                    if (m_instanceCount == 1)
                        result = CheckLaunchCount(record, stop);
                    else
                        stop = true;
                    break;
                case 6:
                    // This gives up the instance's own place before asking whether any are left,
                    // so only the last one to exit counts. DecrementInstanceCount acts on the
                    // counter once, so the owner may call it again.
                    DecrementInstanceCount();
                    if (m_instanceCount == 0)
                        result = CheckLaunchCount(record, stop);
                    else
                        stop = true;
                    break;
                default:
                    break; // the step counts as used up
                }
            }
        } else if (record.trigger < trigger) {
            // Steps below the asked trigger are passed over, except at exit, where a start-up kind
            // (0, 1 or 5) holds the schedule in place.
            if (!AppliesOn(record.kind, occasion) && occasion == 1) {
                stop = true;
                result = false;
            }
        } else {
            // A lower trigger than the schedule's step: the schedule as installed comes back.
            DeleteSchedule();
            BYTE* block = nullptr;
            DWORD size = 0;
            if (ReadStoredSchedule(block, size)) {
                SetData(block, 0);
                WMCXScheduleRecord first;
                // The restored schedule also begins above the asked trigger, so nothing is due.
                // Moving the cursor on is balanced by the step back after the loop, which leaves
                // it on this first record.
                if (ReadRecord(first, false) == 0 && first.trigger > trigger) {
                    m_cursor += kRecordSize;
                    stop = true;
                } else {
                    // The loop evaluates the restored block from its first record, with no step
                    // passed yet.
                    skipDrop = true;
                }
            }
        }
        // The next step starts with a fresh count and start date, but only if a step was really
        // cut off. The last launch time is kept.
        if (!skipDrop && !stop && DropPassedRecords()) {
            DeleteStartDate();
            SetStartDate(MRVMCX::Now());
            SetLastLaunchCount(0);
        }
    }
    // ReadRecord has moved behind the step that ended the loop; going back makes it current again
    // for the next call.
    if (stop && m_cursor && m_cursor - m_data >= 4 + int(kRecordSize))
        m_cursor -= kRecordSize;
    return result;
}

HANDLE WMCXScheduleDataIter::LockCounter()
{
    HANDLE lock = CreateMutexW(nullptr, TRUE, (u"_TMP_" + m_instanceName).c_str());
    // Initial ownership is granted only to the creator of a mutex. If it already existed,
    // ownership has to be waited for, here at most two seconds. The caller releases and closes the
    // handle.
    if (lock && GetLastError() == ERROR_ALREADY_EXISTS)
        WaitForSingleObject(lock, 2000);
    return lock;
}

int WMCXScheduleDataIter::IncrementInstanceCount()
{
    m_instanceCount = 1;
    m_instanceFilePath = GetPrivateTempFolder() + u"_TMP" + m_instanceName;
    HANDLE lock = LockCounter();
    // This mutex stays open until DecrementInstanceCount, so its existence shows that another
    // instance is running. It is created under the counter lock, so that the test and the file
    // update belong together.
    m_instanceMutex = CreateMutexW(nullptr, TRUE, (u"MUTEX_" + m_instanceName).c_str());
    const bool another = m_instanceMutex && GetLastError() == ERROR_ALREADY_EXISTS;
    if (another) {
        HANDLE file = CreateFileW(m_instanceFilePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            BYTE bytes[2] = {};
            DWORD got = 0;
            if (ReadFile(file, bytes, 2, &got, nullptr) && got == 2)
                m_instanceCount = uint16_t(bytes[0] | bytes[1] << 8);
            // Bytes 02 00 give 2, so this instance becomes 3 and writes 03 00. If two bytes cannot
            // be read, the 1 set above is raised to 2.
            m_instanceCount = uint16_t(m_instanceCount + 1);
            const BYTE out[2] = {BYTE(m_instanceCount), BYTE(m_instanceCount >> 8)};
            DWORD written = 0;
            // Reading moved the file pointer, so it goes back to overwrite the count instead of
            // appending.
            SetFilePointer(file, 0, nullptr, FILE_BEGIN);
            WriteFile(file, out, 2, &written, nullptr);
            CloseHandle(file);
        }
    } else {
        // The first instance starts the file over, so a count left by a process that ended without
        // decrementing is discarded. Windows refuses CREATE_ALWAYS on an existing hidden file
        // unless the hidden attribute is passed.
        HANDLE file = CreateFileW(m_instanceFilePath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            const BYTE out[2] = {1, 0};
            DWORD written = 0;
            WriteFile(file, out, 2, &written, nullptr);
            CloseHandle(file);
        }
    }
    if (lock) {
        ReleaseMutex(lock);
        CloseHandle(lock);
    }
    return m_instanceCount;
}

int WMCXScheduleDataIter::DecrementInstanceCount()
{
    if (m_instanceCount != 0 && !m_instanceFilePath.empty() && !m_instanceCountReleased) {
        // Guards against taking this instance off twice; a later call returns the count kept from
        // the first.
        m_instanceCountReleased = true;
        HANDLE lock = LockCounter();
        HANDLE file = CreateFileW(m_instanceFilePath.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_HIDDEN, nullptr);
        if (file != INVALID_HANDLE_VALUE) {
            BYTE bytes[2] = {};
            DWORD got = 0;
            if (ReadFile(file, bytes, 2, &got, nullptr) && got == 2)
                m_instanceCount = uint16_t(bytes[0] | bytes[1] << 8);
        }
        m_instanceCount = uint16_t(m_instanceCount - 1);
        if (file != INVALID_HANDLE_VALUE) {
            if (m_instanceCount != 0) {
                const BYTE out[2] = {BYTE(m_instanceCount), BYTE(m_instanceCount >> 8)};
                DWORD written = 0;
                SetFilePointer(file, 0, nullptr, FILE_BEGIN);
                WriteFile(file, out, 2, &written, nullptr);
            }
            // The file was opened without sharing, so the handle must be closed before the delete
            // can work.
            CloseHandle(file);
            if (m_instanceCount == 0)
                DeleteFileW(m_instanceFilePath.c_str());
        }
        if (lock) {
            ReleaseMutex(lock);
            CloseHandle(lock);
        }
    }
    if (m_instanceMutex) {
        ReleaseMutex(m_instanceMutex);
        // Windows removes the named mutex with its last handle, after which the next instance to
        // start sees itself as the first.
        CloseHandle(m_instanceMutex);
        m_instanceMutex = nullptr;
    }
    return m_instanceCount;
}
