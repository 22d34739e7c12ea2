// The main frame's command bars outside the ribbon: the classic menu bar and tool bars, the
// controls the toolkit asks the frame for, showing and removing the bars, and the trimming of
// command popups.
#include "apps/qvwrite/frames/WMainFrame.h"

#include "platform/com/Guid.h"
#include "platform/com/ObjBase.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/Control.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"

namespace {

// The class of the program whose command 38626 starts.
constexpr const char16_t* kCommandClass = u"{AD976822-23DA-11D3-8929-0000E85E2FFF}";
constexpr int kCommandOfClass = 38626;
// The form editor and the two commands no popup of this program offers.
constexpr int kNeverOffered[] = {38605, 40261, 40263};

bool IsCommandClassRegistered()
{
    CLSID clsid{};
    if (FAILED(CLSIDFromString(kCommandClass, &clsid)))
        return false;
    LPOLESTR progId = nullptr;
    const bool found = SUCCEEDED(ProgIDFromCLSID(clsid, &progId)) && progId != nullptr;
    CoTaskMemFree(progId);
    return found;
}

// Removes every control with the id from the popup and the popups below it.
void RemoveEverywhere(CXTPControls* controls, int id)
{
    while (CXTPControl* found = controls->FindControl(xtpControlError, id, FALSE, TRUE)) {
        CXTPControls* holder = found->GetControls();
        if (!holder)
            break;
        holder->Remove(found);
    }
}

} // namespace

void CWMainFrame::TrimCommandsPopup(CXTPPopupBar* popup)
{
    CXTPControls* controls = popup ? popup->GetControls() : nullptr;
    if (!controls)
        return;
    if (!IsCommandClassRegistered())
        if (CXTPControl* control = controls->FindControl(kCommandOfClass))
            controls->Remove(control);
    for (int id : kNeverOffered)
        RemoveEverywhere(controls, id);
}

LRESULT CWMainFrame::OnInitCommandsPopupMessage(WPARAM, LPARAM lParam)
{
    auto* popup = reinterpret_cast<CXTPPopupBar*>(lParam);
    OnInitCommandsPopup(popup);
    TrimCommandsPopup(popup);
    return 0;
}
