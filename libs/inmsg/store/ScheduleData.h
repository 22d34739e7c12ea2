// Schedules: whether something the library shows or does by itself is due now. A schedule is a
// binary registry value of 12-byte steps behind a size field, with a launch count, the last
// showing time and a start date kept beside it per user; evaluating it rewrites it as steps are
// used up. An optional count of running instances is shared between processes through a
// counter file guarded by named mutexes.
#pragma once

#include "platform/win/WinDef.h"

#include <cstdint>
#include <string>

struct WMCXScheduleRecord {
    WORD trigger = 0;
    WORD kind = 0;
    int16_t interval = 0;
    DWORD endLimit = 0;
    WORD endUnit = 0;
};

class WMCXDataIter {
public:
    WMCXDataIter();
    // Takes the block (malloc'd) and sets the cursor on its first record; a null block keeps the old one.
    virtual bool SetData(BYTE* block, int kind);
    virtual ~WMCXDataIter();
    // A whole record lies between the cursor and the end the size field gives.
    virtual bool HasRecord() const;
    virtual bool IsEmpty() const { return !m_data; }
    virtual bool HasKind() const { return m_kind != -1; }
    // 0 and the record (the cursor moved behind it when advance); 10 when there is none.
    int ReadRecord(WMCXScheduleRecord& record, bool advance);

    WMCXDataIter(const WMCXDataIter&) = delete;
    WMCXDataIter& operator=(const WMCXDataIter&) = delete;

protected:
    DWORD BlockSize() const;

    BYTE* m_data = nullptr;
    BYTE* m_cursor = nullptr;
    int m_kind = -1;
};

class WMCXScheduleDataIter : public WMCXDataIter {
public:
    WMCXScheduleDataIter();
    ~WMCXScheduleDataIter() override;

    // codes: 12 bytes of three narrow codes (PackScheduleCodes). Takes the default block.
    // False when there is neither a stored nor a default schedule.
    virtual bool Load(BYTE* defaultBlock, const std::u16string& keyPath, const BYTE* codes);
    bool IsLoaded() const { return m_loaded; }
    // Occasions: 0 start-up, 1 exit, 2 always due. Updates the registry as steps are used.
    bool IsDue(int trigger, int occasion);

    bool ReadStoredSchedule(BYTE*& block, DWORD& size);
    void WriteSchedule(const BYTE* block, DWORD size);
    void WriteOriginalSchedule(const BYTE* block, DWORD size);
    void DeleteSchedule();
    int GetLastLaunchCount();
    void SetLastLaunchCount(int count);
    bool GetLastLaunchTime(int64_t& time);
    void SetLastLaunchTime(int64_t time);
    bool GetStartDate(int64_t& time);
    void SetStartDate(int64_t time);
    void DeleteStartDate();
    bool DropPassedRecords();

    // The owner sets the name before counting its instance.
    void SetInstanceName(const std::u16string& name) { m_instanceName = name; }
    int IncrementInstanceCount();
    int DecrementInstanceCount();
    int GetInstanceCount() const { return m_instanceCount; }

    const std::u16string& GetScheduleKeyPath() const { return m_scheduleKeyPath; }
    const std::u16string& GetLaunchKeyPath() const { return m_launchKeyPath; }
    const std::u16string& GetStartKeyPath() const { return m_startKeyPath; }

private:
    bool CheckLaunchCount(const WMCXScheduleRecord& record, bool& stop);
    HANDLE LockCounter();

    std::u16string m_instanceName;
    uint16_t m_instanceCount = 0;
    bool m_instanceCountReleased = false;
    std::u16string m_scheduleKeyPath, m_launchKeyPath, m_startKeyPath;
    std::u16string m_instanceFilePath;
    HANDLE m_instanceMutex = nullptr;
    bool m_loaded = false;
};
