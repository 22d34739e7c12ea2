// Small helpers the spreadsheet's frames use around their editing state: finding a tool-bar
// control by its id block, the status bar's progress for nested operations, the engine's
// built-in function by id and a colour picker's RGB.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

class CCFunc;
class CFrameWnd;
class CWnd;
class CXProgressStatusBar;

// The first window below the frame's control bars (each bar in the frame's order) whose id lies
// in the block of 16 starting at id with its low four bits cleared, ids tried upwards; null when
// none (or no frame).
CWnd* FindBarChildById(CFrameWnd* frame, UINT id);

// The built-in function whose id this is, in table order; null for none.
const CCFunc* FindBuiltInFunction(DWORD id);

// The id of the built-in function of that name (letter case counts); 0 for none.
DWORD FindBuiltInFunctionIdByName(std::u16string name);

// A picker's palette index as RGB; 255 (automatic) is entry 0 with the top byte 0xFF.
COLORREF GetPickerColorRGB(int paletteIndex);

// Progress of nested operations on one status bar: only the outermost begin starts the display
// and only the last end ends it; range and position pass while one level runs. Nothing at all
// while suppressed (a begin then does not count).
class CSFrameProgress {
public:
    explicit CSFrameProgress(CXProgressStatusBar* bar = nullptr) : m_bar(bar) {}
    void SetBar(CXProgressStatusBar* bar) { m_bar = bar; }
    void Begin(LPCWSTR text);
    void SetRange(int range);
    void SetPos(int pos);
    void End();
    void SetSuppressed(bool on) { m_suppressed = on; }
    int GetDepth() const { return m_depth; }

private:
    CXProgressStatusBar* m_bar;
    int m_depth = 0;
    bool m_suppressed = false;
};
