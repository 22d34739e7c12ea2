/*
 * Carries document-wide settings between records, memory and the host document. Named shows and
 * slide-show settings go both ways: Load then HandOver towards the host, TakeFromHost then Write
 * towards the stream. Slide view settings come from a record or from SetDefaults, and sounds are
 * gathered from their collection. The larger fixed-size atoms are held as raw bytes in stream
 * layout, so they are written back without being rebuilt field by field.
 */
#include "servers/pptconv/presentation/DocumentSettings.h"

#include "platform/com/ObjBase.h"
#include "platform/com/OleAuto.h"
#include "servers/pptconv/public/Pptconv.h"
#include "servers/pptconv/record/ByteCursor.h"
#include "servers/pptconv/record/PptRecord.h"
#include "servers/pptconv/record/RecordOutStream.h"

#include <cstring>

namespace pptconv {

namespace {

const std::vector<std::unique_ptr<CPPTBaseObj>>& ChildrenOf(const CPPTBaseObj& r)
{
    // Static, because the reference returned for a record without children must outlive the call.
    static const std::vector<std::unique_ptr<CPPTBaseObj>> none;
    return r.IsContainer() ? static_cast<const CPPTContainer&>(r).Children() : none;
}

std::u16string TextOf(const CPPTBaseObj& r)
{
    ByteCursor c(r.Body());
    std::u16string s;
    // Counts whole UTF-16 units, so an odd last byte is ignored: 7 bytes give 3 characters.
    for (size_t i = 0, n = r.Body().size() / 2; i < n; ++i)
        s.push_back(static_cast<char16_t>(c.U16()));
    return s;
}

void Put16(std::array<BYTE, 80>& b, size_t at, WORD v)
{
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(std::array<BYTE, 80>& b, size_t at, DWORD v)
{
    // Low byte first, whatever the machine's order: 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

} // namespace

// ---- named shows ----

void NamedShows::Load(const CPPTBaseObj& container)
{
    entries.clear();
    for (const auto& show : ChildrenOf(container)) {
        if (!show->IsContainer())
            continue;
        Entry e;
        for (const auto& child : ChildrenOf(*show)) {
            if (child->Type() == kRecNamedShowSlides) {
                ByteCursor c(child->Body());
                // A second slide list in the same show replaces the first instead of adding to it.
                e.slideIds.clear();
                // A remainder under four bytes is dropped: 10 bytes give two ids.
                for (size_t i = 0, n = child->Body().size() / 4; i < n; ++i)
                    e.slideIds.push_back(c.U32());
            } else if (child->Type() == kRecCString) {
                e.name = TextOf(*child);
            }
        }
        entries.push_back(std::move(e));
    }
}

void NamedShows::HandOver(IQVPPTImpExDocument* doc) const
{
    if (!doc)
        return;
    for (const Entry& e : entries) {
        BSTR name = SysAllocStringLen(e.name.data(), static_cast<UINT>(e.name.size()));
        // The host takes LONG ids, so they are copied out of the DWORD list; the copy lives until
        // the call returns.
        std::vector<LONG> ids(e.slideIds.begin(), e.slideIds.end());
        doc->AddNamedShow(name, static_cast<LONG>(ids.size()), ids.empty() ? nullptr : ids.data());
        SysFreeString(name);
    }
}

void NamedShows::TakeFromHost(IQVPPTImpExDocument* doc)
{
    // Cleared before the host is asked, so a missing host or a failed count leaves no shows rather
    // than old ones.
    entries.clear();
    LONG count = 0;
    if (!doc || FAILED(doc->GetNamedShowCount(&count)))
        return;
    for (LONG i = 0; i < count; ++i) {
        BSTR name = nullptr;
        LONG n = 0;
        LONG* ids = nullptr;
        // A show the host fails to deliver is skipped and the rest are still taken. The name and
        // the id array belong to this method, which frees them in either case.
        if (SUCCEEDED(doc->GetNamedShow(i, &name, &n, &ids))) {
            Entry e;
            if (name)
                e.name.assign(name, SysStringLen(name));
            if (ids && n > 0)
                e.slideIds.assign(ids, ids + n);
            entries.push_back(std::move(e));
        }
        if (ids)
            CoTaskMemFree(ids);
        SysFreeString(name);
    }
}

void NamedShows::Write(RecordOutStream& out) const
{
    // Without shows no container is written, not even an empty one.
    if (entries.empty())
        return;
    out.BeginRecord(kRecNamedShows, 0, 0xF, 0);
    for (const Entry& e : entries) {
        out.BeginRecord(kRecNamedShow, 0, 0xF, 0);
        out.BeginRecord(kRecCString, 0, 0, 0);
        for (char16_t ch : e.name)
            out.WriteU16(ch);
        out.EndRecord();
        out.BeginRecord(kRecNamedShowSlides, 0, 0, 0);
        for (DWORD id : e.slideIds)
            out.WriteU32(id);
        out.EndRecord();
        out.EndRecord();
    }
    out.EndRecord();
}

// ---- slide-show settings ----

bool SlideShowSettings::Load(const CPPTBaseObj& atom)
{
    // A shorter atom leaves the settings unchanged; of a longer one just the first 80 bytes are
    // kept.
    if (atom.Body().size() < bytes.size())
        return false;
    std::memcpy(bytes.data(), atom.Body().data(), bytes.size());
    return true;
}

void SlideShowSettings::HandOver(IQVPPTImpExDocument* doc) const
{
    if (!doc)
        return;
    ByteCursor c(bytes);
    SlideShowDocInfo info{};
    // The host gets the low three bytes of the colour; TakeFromHost sets the top byte again. A
    // stored 0xFE0000FF goes out as 0x000000FF and comes back as 0xFE0000FF.
    info.penColor = c.U32() & 0x00FFFFFF;
    info.restartTime = c.I32();
    info.startSlide = c.I16();
    info.endSlide = c.I16();
    // The cursor reads in sequence, so this order must match the offsets TakeFromHost writes to.
    for (WCHAR& ch : info.namedShow)
        ch = static_cast<WCHAR>(c.U16());
    info.flags = c.U16();
    doc->SetSlideShowDocInfo(&info);
}

void SlideShowSettings::TakeFromHost(IQVPPTImpExDocument* doc)
{
    SlideShowDocInfo info{};
    // On failure the bytes keep what they held before.
    if (!doc || FAILED(doc->GetSlideShowDocInfo(&info)))
        return;
    Put32(bytes, 0, info.penColor | 0xFE000000);
    Put32(bytes, 4, static_cast<DWORD>(info.restartTime));
    Put16(bytes, 8, static_cast<WORD>(info.startSlide));
    Put16(bytes, 10, static_cast<WORD>(info.endSlide));
    // Unit i lands at 12 + 2 * i, the last one at 74, so the flags follow at 76. Bytes 78 and 79
    // are left as they were.
    for (int i = 0; i < 32; ++i)
        Put16(bytes, 12 + 2 * i, info.namedShow[i]);
    Put16(bytes, 76, info.flags);
}

void SlideShowSettings::Write(RecordOutStream& out) const
{
    // Zero flags mean there is nothing to write, even if other fields are set.
    if (Flags() == 0)
        return;
    out.BeginRecord(kRecSlideShowDocInfo, 0, 1, 0);
    out.Write(bytes);
    out.EndRecord();
}

// ---- slide view settings ----

void CPPTSlideViewInfo::Load(const CPPTBaseObj& container)
{
    for (const auto& child : ChildrenOf(container)) {
        auto body = child->Body();
        // An atom that is too short is passed over and the present values stay, so SetDefaults has
        // to run before Load if it is to fill the gaps.
        if (child->Type() == kRecSlideViewInfoAtom && body.size() >= slideView.size()) {
            std::memcpy(slideView.data(), body.data(), slideView.size());
        } else if (child->Type() == kRecViewInfoAtom && body.size() >= view.size()) {
            std::memcpy(view.data(), body.data(), view.size());
        } else if (child->Type() == kRecGuideAtom && body.size() >= 8) {
            ByteCursor c(body);
            Guide g;
            g.type = c.U32();
            g.position = c.I32();
            // The type doubles as the array index, so only 0 and 1 are accepted. A later guide of
            // the same type replaces the earlier one.
            if (g.type < 2)
                guides[g.type] = g;
        }
    }
}

void CPPTSlideViewInfo::SetDefaults()
{
    slideView.fill(0);
    view.fill(0);
    auto put = [&](size_t at, INT v) {
        // The cast to DWORD makes the shift well defined for negative values: -108 becomes 94 FF
        // FF FF.
        for (int i = 0; i < 4; ++i)
            view[at + i] = static_cast<BYTE>(static_cast<DWORD>(v) >> (8 * i));
    };
    // Four pairs of 65 and 100 fill bytes 0 to 31; the fields after them start at 32.
    for (int s = 0; s < 4; ++s) {
        put(8 * s, 65);
        put(8 * s + 4, 100);
    }
    put(32, 0);
    put(36, 0);
    put(40, -108);
    put(44, -144);
    view[48] = 1;
    view[49] = 0;
    view[50] = 0x13;
    view[51] = 0;
    // Half of PageSetup's default height and width, 4320 / 2 and 5760 / 2, so the guides cross at
    // the middle of a default page.
    guides[0] = {0, 2160};
    guides[1] = {1, 2880};
}

void CPPTSlideViewInfo::Write(RecordOutStream& out) const
{
    out.BeginRecord(kRecSlideViewInfo, 0, 0xF, 0);
    out.BeginRecord(kRecSlideViewInfoAtom, 0, 0, 0);
    out.Write(slideView);
    out.EndRecord();
    out.BeginRecord(kRecViewInfoAtom, 0, 0, 0);
    out.Write(view);
    out.EndRecord();
    // Both guides are written, in array order, inside the container that is still open.
    for (const Guide& g : guides) {
        out.BeginRecord(kRecGuideAtom, 7, 0, 0);
        out.WriteU32(g.type);
        out.WriteI32(g.position);
        out.EndRecord();
    }
    out.EndRecord();
}

// ---- sounds ----

void SoundCollection::Load(const CPPTBaseObj& container)
{
    sounds.clear();
    for (const auto& child : ChildrenOf(container)) {
        if (child->Type() == kRecSoundCollectionAtom && child->Body().size() >= 4) {
            ByteCursor c(child->Body());
            nextSoundId = c.U32();
        } else if (child->Type() == kRecSound) {
            Sound s;
            int strings = 0;
            for (const auto& part : ChildrenOf(*child)) {
                // The strings are told apart only by their order among the sound's children. A
                // fifth one is ignored, which keeps the index within the array.
                if (part->Type() == kRecCString && strings < 4)
                    s.strings[strings++] = TextOf(*part);
                else if (part->Type() == kRecSoundData)
                    s.data.assign(part->Body().begin(), part->Body().end());
            }
            sounds.push_back(std::move(s));
        }
    }
}

} // namespace pptconv
