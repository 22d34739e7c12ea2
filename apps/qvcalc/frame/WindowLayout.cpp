/*
 * Stores a window's placement, its split sizes and its pane kinds as a plain run of integers, and
 * reads them back with range checks. Write and Read must keep the same order, since the stream
 * carries no field names. Whether a placement comes first is not stored either: the caller sets
 * hasPlacement before Read.
 */
#include "apps/qvcalc/frame/WindowLayout.h"

#include "platform/mfc/Archive.h"

namespace {

// Eleven 4-byte integers, this length itself being the first.
constexpr UINT kPlacementBytes = 44;

int ReadInt(CArchive& ar)
{
    int v = 0;
    ar >> v;
    return v;
}

bool Fail(std::u16string* reason, const char16_t* text)
{
    if (reason)
        *reason = text;
    return false;
}

} // namespace

void CSWindowLayout::Write(CArchive& ar) const
{
    if (hasPlacement) {
        const int fields[] = {int(kPlacementBytes),
                              int(placement.flags),
                              int(placement.showCmd),
                              placement.ptMinPosition.x,
                              placement.ptMinPosition.y,
                              placement.ptMaxPosition.x,
                              placement.ptMaxPosition.y,
                              placement.rcNormalPosition.left,
                              placement.rcNormalPosition.top,
                              placement.rcNormalPosition.right,
                              placement.rcNormalPosition.bottom};
        for (int f : fields)
            ar << f;
    }
    // Columns come before rows, each as a count and then pairs of current and minimum size. One
    // column of 300/10 and one row of 200/10 with a pane of kind 1 give 1, 300, 10, 1, 200, 10, 1,
    // 1.
    for (const auto* axis : {&columns, &rows}) {
        ar << int(axis->size());
        for (const auto& [current, minimum] : *axis)
            ar << current << minimum;
    }
    // Panes go column by column, and an absent one is a single 0 with no kind after it.
    for (int c = 0; c < int(columns.size()); ++c)
        for (int r = 0; r < int(rows.size()); ++r) {
            const int kind = PaneKind(r, c);
            ar << int(kind != 0 ? 1 : 0);
            if (kind != 0)
                ar << kind;
        }
}

bool CSWindowLayout::Read(CArchive& ar, std::u16string* reason)
{
    // Everything is read into a local layout, so a rejected stream leaves this object as it was,
    // although the archive has moved on.
    CSWindowLayout in;
    in.hasPlacement = hasPlacement;
    if (hasPlacement) {
        int f[11];
        for (int& v : f)
            v = ReadInt(ar);
        if (UINT(f[0]) != kPlacementBytes)
            return Fail(reason, u"the window placement is not 44 bytes");
        in.placement.length = kPlacementBytes;
        in.placement.flags = UINT(f[1]);
        in.placement.showCmd = UINT(f[2]);
        in.placement.ptMinPosition = {f[3], f[4]};
        in.placement.ptMaxPosition = {f[5], f[6]};
        in.placement.rcNormalPosition = {f[7], f[8], f[9], f[10]};
    }
    for (auto* axis : {&in.columns, &in.rows}) {
        const int count = ReadInt(ar);
        // Checked before the loop, so a damaged count cannot make the lists grow.
        if (count < 1 || count > kMaxSplits)
            return Fail(reason, u"a split count outside 1-2");
        for (int i = 0; i < count; ++i) {
            const int current = ReadInt(ar), minimum = ReadInt(ar);
            if (current < 0 || current > kMaxPaneSize || minimum < 0 || minimum > kMaxPaneSize)
                return Fail(reason, u"a pane size outside 0-32767");
            axis->emplace_back(current, minimum);
        }
    }
    // Zero stands for an absent pane, so the loop fills in only those present.
    in.paneKinds.assign(in.columns.size() * in.rows.size(), 0);
    for (size_t c = 0; c < in.columns.size(); ++c)
        for (size_t r = 0; r < in.rows.size(); ++r) {
            const int present = ReadInt(ar);
            if (present != 0 && present != 1)
                return Fail(reason, u"a pane flag other than 0 or 1");
            if (present == 0)
                continue;
            const int kind = ReadInt(ar);
            if (kind != 1 && kind != 2)
                return Fail(reason, u"a pane of an unknown kind");
            // With two rows, column 1 and row 0 land at index 2.
            in.paneKinds[c * in.rows.size() + r] = kind;
        }
    // The top left pane has to exist whatever the splits are.
    if (in.PaneKind(0, 0) == 0)
        return Fail(reason, u"no first pane");
    *this = std::move(in);
    return true;
}
