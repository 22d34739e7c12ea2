// A recording double of the drawing server's four classes (auto shape, curve, group, attribute
// set), registered under their class ids for one test: every call the chart makes is written
// to a log as one line with its numbers, and attribute sets keep their values.
#pragma once

#include "servers/qvchart/public/QVChart.h"

#include <string>
#include <vector>

namespace qvchart_test {

class RecordingServer {
public:
    // `failing` names a class whose class object is not offered.
    explicit RecordingServer(const CLSID* failing = nullptr);
    ~RecordingServer();
    RecordingServer(const RecordingServer&) = delete;
    RecordingServer& operator=(const RecordingServer&) = delete;

    std::string Log() const;
    void ClearLog();
    // Objects made but not yet freed.
    int Live() const;
    // The log lines that contain `part`.
    std::vector<std::string> Lines(const std::string& part) const;

private:
    std::vector<DWORD> m_cookies;
    std::vector<IClassFactory*> m_factories;
};

// The value of attribute `id` in the set (parents consulted), or -1.
LONG_PTR AttributeOf(IAttributeSet* set, LONG id);

} // namespace qvchart_test
