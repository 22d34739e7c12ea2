// CSRangeNameCombo: the name box of the formula bar: lists the workbook's names, goes to a name
// or a typed reference, and defines a typed name for the selection.
#pragma once

#include "platform/mfcui/StdControls.h"

#include <string>
#include <string_view>

class CSFrameData;
class CSSpreadView;

class CSRangeNameCombo : public CComboBox {
    DECLARE_DYNAMIC(CSRangeNameCombo)
public:
    CSRangeNameCombo();
    ~CSRangeNameCombo() override;

    void SetFrameData(CSFrameData* data) { m_frameData = data; }
    // The box's text: a name selects its areas, a reference selects itself, anything else is
    // defined as a name for the selection (10670 when it cannot be).
    void GoToOrDefine();
    // The list holds every name in name order; the typed text stays.
    void RefillNames();
    // The name's areas are selected; 10667 for a name that does not exist.
    void GoToName(std::u16string_view name);
    // The selection as a definition text: "=" and the ranges joined by the list separator.
    static std::u16string SelectionText(CSSpreadView& view);

    // The editing keys the frame also has (select all, copy, paste, undo) are the box's.
    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The drop-down refills the list (the typed text stays); a chosen item
    // goes to its name.
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;

private:
    CSSpreadView* View() const;
    void FocusView();

    CSFrameData* m_frameData = nullptr;
};
