#include "apps/qvcalc/frame/Galleries.h"

#include "libs/qvcore/ribbon/GalleryItems.h"
#include "platform/mfc/CString.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/Winspool.h"
#include "platform/mfcui/Print.h"
#include "platform/user/Display.h"
#include "platform/win/GlobalMemory.h"
#include "platform/win/SysInfo.h"
#include "platform/user/WinUser.h"
#include "platform/win/WString.h"
#include "support/qvcells/Formula.h"
#include "support/qvcells/Functions.h"
#include "support/qvtool/XTPDefines.h"
#include "support/qvtool/commandbars/CommandBars.h"
#include "support/qvtool/commandbars/ControlComboBox.h"
#include "support/qvtool/commandbars/ControlGallery.h"
#include "support/qvtool/commandbars/Controls.h"
#include "support/qvtool/commandbars/PopupBar.h"
#include "support/qvtool/ribbon/RibbonBar.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

namespace qvcalc::galleries {
namespace {

enum class Kind { Orientation, Margins, Freeze, Paper, Column, Bar, Line, Area, Scatter, Other, Functions, AutoSum,
                  Nothing, Borders };

struct Entry {
    UINT placeholder;
    Kind kind;
    UINT items; // the items collection's id
    int category;
};

// Searched in this order.
constexpr Entry kTable[] = {
    {37312, Kind::Orientation, 37307, 0}, {37318, Kind::Margins, 37306, 0}, {37419, Kind::Freeze, 37418, 0},
    {37314, Kind::Paper, 37308, 0},       {37328, Kind::Column, 37299, 0},  {37339, Kind::Bar, 37302, 0},
    {37332, Kind::Line, 37300, 0},        {37343, Kind::Area, 37303, 0},    {37347, Kind::Scatter, 37304, 0},
    {37351, Kind::Other, 37305, 0},       {37392, Kind::Functions, 37383, 3}, {37393, Kind::Functions, 37384, 6},
    {37390, Kind::AutoSum, 37381, 0},     {37600, Kind::Nothing, 0, 0},     {37391, Kind::Functions, 37382, 7},
    {37398, Kind::Functions, 37389, 9},   {37394, Kind::Functions, 37385, 5}, {37395, Kind::Functions, 37386, 8},
    {37396, Kind::Functions, 37387, 2},   {37397, Kind::Functions, 37388, 4}, {37434, Kind::Borders, 37432, 0},
};

constexpr UINT kBorderItems[] = {37129, 37126, 37128, 37127, 37243, 37245, 37244, 37477, 37478, 37125, 37479, 37242};

// A chart gallery's content: a label string (item 0) or a command with its image.
struct ChartItem {
    UINT label;
    UINT command;
    UINT image;
};
constexpr ChartItem L(UINT label) { return {label, 0, 0}; }
constexpr ChartItem I(UINT command, UINT image = 0) { return {0, command, image ? image : command}; }

constexpr ChartItem kColumn[] = {L(10610), I(37329), I(37330), I(37331), L(10612), I(37369, 16367), I(37370, 16368),
                                 I(37371, 16369), L(10629), I(37372, 16370), I(37373, 16371), I(37374, 16372),
                                 L(10626), I(37375, 16373), I(37376, 16374), I(37377, 16375), L(10679),
                                 I(37378, 16376), I(37379, 16377), I(37430, 16378)};
constexpr ChartItem kBar[] = {L(10609), I(37340), I(37341), I(37342), L(10611), I(37357, 16352), I(37358, 16353),
                              I(37359, 16354), L(10629), I(37360, 16358), I(37361, 16359), I(37362, 16360),
                              L(10626), I(37363, 16355), I(37364, 16356), I(37365, 16357), L(10679),
                              I(37366, 16361), I(37367, 16362), I(37368, 16363)};
constexpr ChartItem kLine[] = {L(10660), I(37333), I(37334), I(37335), L(10659), I(37336), I(37337)};
constexpr ChartItem kArea[] = {L(10615), I(37344), I(37345), I(37346)};
constexpr ChartItem kScatter[] = {L(10686), I(37348), I(37349), I(37350)};
constexpr ChartItem kOther[] = {L(10674), I(37352), I(37353), L(10633), I(37354), L(10692), I(37355), L(10621),
                                I(37356)};

CString Text(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

// A gallery over a fresh (or the process's) items collection of the id.
CXTPControlGallery* NewGallery(CXTPCommandBars* bars, UINT itemsId, CSize itemSize, CSize size, bool scrollBar)
{
    CXTPControlGalleryItems* items = CXTPControlGalleryItems::CreateItems(bars, itemsId);
    if (!items)
        return nullptr;
    items->SetItemSize(itemSize);
    auto* gallery = new CXTPControlGallery;
    gallery->SetItems(items);
    gallery->SetControlSize(size);
    if (!scrollBar)
        gallery->ShowScrollBar(FALSE);
    return gallery;
}

void AddChartItems(CXTPControlGalleryItems* items, const ChartItem* first, const ChartItem* last)
{
    int label = 0;
    for (const ChartItem* c = first; c != last; ++c) {
        if (c->label) {
            if (CXTPControlGalleryItem* item = items->AddLabel(Text(c->label)))
                item->SetID(label);
            ++label;
        } else {
            items->AddItem(new CGalleryImageItem(int(c->command), c->image, c->command));
        }
    }
}

// The sizes of the last printer's forms, in thousandths of a millimetre, by position.
std::vector<SIZE>& StoredForms()
{
    static std::vector<SIZE> forms;
    return forms;
}

CXTPControlGallery* BuildPaperGallery(const Entry& e, CXTPCommandBars* bars)
{
    CPrintDialog dialog(FALSE);
    if (!dialog.GetDefaults())
        return nullptr;
    const CString device = dialog.GetDeviceName();
    LoadPrinterForms(device.GetString());
    DEVMODEW* mode = dialog.GetDevMode();
    CXTPControlGallery* g = nullptr;
    if (mode) {
        GlobalUnlock(dialog.m_pd.hDevMode);
        const int count = DeviceCapabilitiesW(device.GetString(), nullptr, DC_PAPERS, nullptr, nullptr);
        if (count > 0) {
            std::vector<WCHAR> names(size_t(count) * 64 + 1, u'\0');
            std::vector<WORD> codes(size_t(count), 0);
            DeviceCapabilitiesW(device.GetString(), nullptr, DC_PAPERNAMES, names.data(), nullptr);
            DeviceCapabilitiesW(device.GetString(), nullptr, DC_PAPERS, reinterpret_cast<LPWSTR>(codes.data()), nullptr);
            g = NewGallery(bars, e.items, CSize(180, 32), CSize(200, 231), true);
            for (int i = 0; g && i < count; ++i) {
                // Each name fills its 64 units, terminated or not.
                const WCHAR* slot = names.data() + size_t(i) * 64;
                const std::u16string name(slot, std::find(slot, slot + 64, u'\0'));
                const CString size = FormatPaperSizeText(codes[size_t(i)]);
                g->GetItems()->AddItem(new CGalleryItemTextDesc(37602 + codes[size_t(i)], name.c_str(), size.GetString(), u""));
            }
        }
    }
    GlobalFree(dialog.m_pd.hDevMode);
    GlobalFree(dialog.m_pd.hDevNames);
    dialog.m_pd.hDevMode = dialog.m_pd.hDevNames = nullptr;
    return g;
}

CXTPControlGallery* Build(const Entry& e, CXTPCommandBars* bars)
{
    switch (e.kind) {
    case Kind::Orientation: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(150, 32), CSize(150, 99), false);
        if (g) {
            g->GetItems()->AddItem(new CGalleryImageAndItemTextDesc(37311, 37311, Text(10658), u"", u""));
            g->GetItems()->AddItem(new CGalleryImageAndItemTextDesc(37313, 37313, Text(10676), u"", u""));
        }
        return g;
    }
    case Kind::Margins:
    case Kind::Freeze: {
        const bool margins = e.kind == Kind::Margins;
        CXTPControlGallery* g = margins ? NewGallery(bars, e.items, CSize(300, 64), CSize(300, 204), false)
                                        : NewGallery(bars, e.items, CSize(250, 80), CSize(250, 240), false);
        const UINT first = margins ? 37319 : 37420;
        for (int i = 0; g && i < 3; ++i) {
            // Margins: (37319, 37320, 37321), (37322, ...); freeze: (37420, 37423, 37424), (37421, ...).
            const UINT command = margins ? first + 3 * i : first + i;
            const UINT caption = margins ? command + 1 : 37423 + 2 * i;
            g->GetItems()->AddItem(new CGalleryImageAndItemTextDesc(int(command), command, caption, caption + 1, 0));
        }
        return g;
    }
    case Kind::Column:
    case Kind::Bar: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(34, 34), CSize(150, 280), false);
        if (g)
            e.kind == Kind::Column ? AddChartItems(g->GetItems(), std::begin(kColumn), std::end(kColumn))
                                   : AddChartItems(g->GetItems(), std::begin(kBar), std::end(kBar));
        return g;
    }
    case Kind::Line:
    case Kind::Area:
    case Kind::Scatter:
    case Kind::Other: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(34, 34), CSize(150, 136), e.kind == Kind::Other);
        if (!g)
            return nullptr;
        CXTPControlGalleryItems* items = g->GetItems();
        if (e.kind == Kind::Line)
            AddChartItems(items, std::begin(kLine), std::end(kLine));
        else if (e.kind == Kind::Area)
            AddChartItems(items, std::begin(kArea), std::end(kArea));
        else if (e.kind == Kind::Scatter)
            AddChartItems(items, std::begin(kScatter), std::end(kScatter));
        else
            AddChartItems(items, std::begin(kOther), std::end(kOther));
        return g;
    }
    case Kind::Functions: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(120, 20), CSize(150, 3), true);
        if (g) {
            const int n = AddBuiltInFunctionItems(g, e.category);
            g->SetControlSize(CSize(150, std::min(n, 25) * 20 + 3));
        }
        return g;
    }
    case Kind::AutoSum: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(120, 20), CSize(150, 103), true);
        // A collection handed back with its items keeps them; a new one gets them.
        if (g && g->GetItems()->GetItemCount() == 0)
            for (CCFunc* f : {&COUNTFunc, &SUMFunc, &AVERAGEFunc, &MINFunc, &MAXFunc})
                g->GetItems()->AddItem(new CGalleryItemTextDesc(int(f->GetId()), f->GetText(), u"", u""));
        return g;
    }
    case Kind::Borders: {
        CXTPControlGallery* g = NewGallery(bars, e.items, CSize(32, 32), CSize(128, 96), false);
        for (UINT id : kBorderItems)
            if (g)
                g->GetItems()->AddItem(new CGalleryImageItem(int(id), id, id));
        return g;
    }
    case Kind::Paper:
        return BuildPaperGallery(e, bars);
    case Kind::Nothing:
        break;
    }
    return nullptr;
}

} // namespace

BOOL CreateGalleryForControl(UINT id, XTP_COMMANDBARS_CREATECONTROL* record, CXTPCommandBars* bars)
{
    if (!record)
        return FALSE;
    for (const Entry& e : kTable) {
        if (e.placeholder != id)
            continue;
        if (e.kind == Kind::Nothing)
            return TRUE;
        CXTPControlGallery* gallery = Build(e, bars);
        if (!gallery)
            return FALSE;
        // The gallery goes by its items' id, the id of the popup that shows it: the frame takes
        // its choices and enables it under that id (under the placeholder's it stayed greyed).
        record->pControl = gallery;
        record->nID = int(e.items);
        return TRUE;
    }
    return FALSE;
}

int AddBuiltInFunctionItems(CXTPControlGallery* gallery, int category)
{
    CXTPControlGalleryItems* items = gallery ? gallery->GetItems() : nullptr;
    if (!items)
        return 0;
    int n = 0;
    // The size is asked again after each entry, as the table may be filled while it is walked.
    for (int i = 0; i < GetBuiltInFuncSize(); ++i) {
        const CCFunc* f = GetBuiltInFunc()[i];
        if (f && f->GetText() && f->GetCategory() == category) {
            items->AddItem(new CGalleryItemTextDesc(int(f->GetId()), f->GetText(), u"", u""));
            ++n;
        }
    }
    return n;
}

void AttachNumberFormatGallery(CXTPRibbonBar* ribbon, CXTPCommandBars* bars)
{
    CXTPRibbonGroup* group = ribbon ? ribbon->FindGroup(37255) : nullptr;
    CXTPControl* combo = group ? group->FindControl(37280) : nullptr;
    if (!combo)
        return;
    int width = 160, popupWidth = 330;
    if (const int w = _wtoi(Text(37602).GetString()); w > 0) {
        width = w;
        popupWidth = 2 * w + 10;
    }
    CXTPControlGallery* gallery = NewGallery(bars, 37436, CSize(width, 36), CSize(popupWidth, 180), false);
    if (!gallery)
        return;
    for (UINT id = 37437; id <= 37445; ++id)
        gallery->GetItems()->AddItem(new CGalleryImageAndItemTextDesc(int(id), id, id, 0, 0));
    // One column with a scroll bar when two would not fit beside the work area's edge.
    RECT work{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    if (double(work.right) * CXTPPopupBar::m_dMaxWidthDivisor < double(popupWidth)) {
        gallery->SetControlSize(CSize(width, 180));
        gallery->ShowScrollBar(TRUE);
    }
    CXTPControlComboBoxGalleryPopupBar* popup = CXTPControlComboBoxGalleryPopupBar::CreateComboBoxGalleryPopupBar(bars);
    if (!popup) {
        delete gallery;
        return;
    }
    popup->GetControls()->Add(gallery, 37436);
    popup->GetControls()->Add(xtpControlButton, 37435);
    combo->SetCommandBar(popup);
    popup->InternalRelease(); // the combo holds it
}

BOOL LoadPrinterForms(const char16_t* deviceName)
{
    std::u16string name(deviceName ? deviceName : u"");
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return FALSE;
    DWORD needed = 0, count = 0;
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    std::vector<SIZE> forms;
    if (needed > 0 && EnumFormsW(printer, 1, buffer.data(), needed, &needed, &count))
        for (DWORD i = 0; i < count; ++i)
            forms.push_back(reinterpret_cast<const FORM_INFO_1W*>(buffer.data())[i].Size);
    ClosePrinter(printer);
    StoredForms() = std::move(forms);
    return TRUE;
}

CString FormatPaperSizeText(int paperCode)
{
    const std::vector<SIZE>& forms = StoredForms();
    LONG w = 0, h = 0;
    if (paperCode >= 1 && size_t(paperCode) <= forms.size()) {
        // Thousandths of a millimetre to tenths.
        w = forms[size_t(paperCode - 1)].cx / 100;
        h = forms[size_t(paperCode - 1)].cy / 100;
    }
    WCHAR measure[8] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 8);
    double width = 0, height = 0;
    CString unit(u"\"");
    if (measure[0] == u'0') {
        width = w / 100.0, height = h / 100.0;
        unit = Text(10709);
    } else if (measure[0] == u'1') {
        width = w / 254.0, height = h / 254.0;
    }
    CString text;
    const CString format = Text(10601);
    if (!format.IsEmpty())
        text.Format(format.GetString(), width, unit.GetString(), height, unit.GetString());
    return text;
}

void ResetPrinterFormsForTesting() { StoredForms().clear(); }

} // namespace qvcalc::galleries
