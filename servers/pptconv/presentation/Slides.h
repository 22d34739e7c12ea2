// Slides, main masters and notes pages: each one record object that reads its slide-list entry
// and its own container, hands itself to the host slide, and on export gathers itself from the
// host slide and writes the same records back. The slide's drawing wraps its Escher drawing.
#pragma once

#include "servers/pptconv/com/ComObject.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/presentation/ColorSchemeList.h"
#include "servers/pptconv/presentation/ExternalObjects.h"
#include "servers/pptconv/presentation/PptText.h"
#include "servers/pptconv/presentation/TextFormat.h"
#include "servers/pptconv/public/Pptconv.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;
class CPPTSlide;
namespace escher {
class PPTIOContext;
}

inline constexpr WORD kRecSlide = 1006;
inline constexpr WORD kRecSlideAtom = 1007;
inline constexpr WORD kRecNotes = 1008;
inline constexpr WORD kRecNotesAtom = 1009;
inline constexpr WORD kRecMainMaster = 1016;
inline constexpr WORD kRecSlideShowSlideInfo = 1017;
inline constexpr WORD kRecPPDrawing = 1036;
inline constexpr WORD kRecHeadersFooters = 4057;
inline constexpr WORD kRecHeadersFootersAtom = 4058;
inline constexpr WORD kRecProgTags = 5000;
inline constexpr WORD kRecSlideListWithText = 4080;

// What every slide object shares during one import or export.
struct PresentationContext {
    PersistLookup lookup;
    escher::PPTIOContext* io = nullptr;
    escher::DrawingGroupContainer* dgg = nullptr;
    // The slide being read, handed over, gathered or written.
    CPPTSlide* current = nullptr;
};

class CPPTHeadersFooters {
public:
    explicit CPPTHeadersFooters(int inst = -1) : instance(inst) {}
    // Instances other than 0, 3 and 4 are kept as -1 (never written).
    void Load(const CPPTBaseObj& container);
    void Write(RecordOutStream& out) const;
    // New BSTRs: the host frees them.
    HeadersFootersInfo ToInfo() const;
    // Frees the info's strings.
    void SetFromInfo(HeadersFootersInfo& info);

    int instance;
    WORD formatId = 0;
    WORD flags = 0;
    std::array<std::optional<std::u16string>, 4> strings; // 0 date, 1 header, 2 footer
};

class CPPTDrawing {
public:
    CPPTDrawing(CPPTSlide& slide, PresentationContext& ctx);
    ~CPPTDrawing();
    // A body that does not start with a drawing container gives an empty drawing.
    void Load(const CPPTBaseObj& record);
    void Write(RecordOutStream& out) const;
    void HandOver();
    void Gather();
    void SetDefaults();
    escher::DrawingContainer& Container() { return m_container; }
    // Names the damage among what the open left out, once; at: where in the drawing's records
    // (SIZE_MAX: nowhere in them).
    void NoteDamage(const std::string& reason, size_t at);

private:
    bool Install();
    void Uninstall();

    CPPTSlide& m_slide;
    PresentationContext& m_ctx;
    escher::DrawingContainer m_container;
    std::span<const BYTE> m_body;
    bool m_loaded = false;
};

class CPPTSlide {
public:
    explicit CPPTSlide(PresentationContext& ctx);
    virtual ~CPPTSlide();

    virtual void ProcessChild(const CPPTBaseObj& child);
    virtual void HandOver();
    // Reads the persist atom at list[pos], the texts it announces and the slide record it names.
    virtual void LoadFromList(std::span<const CPPTBaseObj* const> list, size_t& pos);
    virtual void ParseOwnContainer();
    virtual void WriteOwnContainer(RecordOutStream& out);
    virtual void TakeFromHost(IQVPPTImpExSlide* slide);
    virtual void SetDefaults();
    // 20 bytes: persist id ref (set by the caller), flags, texts, slide id, reserved.
    std::array<BYTE, 20> PersistAtom(DWORD persistId) const;
    void WriteTexts(RecordOutStream& out) const;
    virtual int Kind() const { return 0; }
    DWORD SlideId() const { return slideId; }
    WORD Flags() const { return flags; }
    void SetIdentity(DWORD id, DWORD master, DWORD notes, WORD slideFlags);

    IQVPPTImpExSlide* Host() const { return host.Get(); }
    void SetHost(IQVPPTImpExSlide* slide) { host = Ref<IQVPPTImpExSlide>::Share(slide); }

    // Slide atom values.
    DWORD layout = 0;
    std::array<BYTE, 8> placeholders{};
    DWORD masterId = 0;
    DWORD notesId = 0;
    WORD flags = 0;
    DWORD slideId = 0;

    std::optional<std::array<BYTE, 16>> transition;
    std::vector<std::unique_ptr<CPPTHeadersFooters>> headersFooters;
    CPPTColorScheme schemes;
    std::vector<std::unique_ptr<CPPTText>> texts;
    std::vector<std::u16string> strings;

protected:
    void ReadAtom(const CPPTBaseObj& atom);
    void WriteSlideAtom(RecordOutStream& out);
    void HandOverCommon(bool withLayout);

    PresentationContext& m_ctx;
    Ref<IQVPPTImpExSlide> host;
    const CPPTBaseObj* m_persistAtom = nullptr;
    const CPPTBaseObj* m_container = nullptr;
    std::unique_ptr<CPPTDrawing> m_drawing;

public:
    CPPTDrawing& Drawing() { return *m_drawing; }
};

class CPPTMasterSlide final : public CPPTSlide {
public:
    using CPPTSlide::CPPTSlide;
    ~CPPTMasterSlide() override;
    void ProcessChild(const CPPTBaseObj& child) override;
    void HandOver() override;
    void WriteOwnContainer(RecordOutStream& out) override;
    void TakeFromHost(IQVPPTImpExSlide* slide) override;
    void SetDefaults() override;
    int Kind() const override { return 1; }
    // The first sheet of that type, else the first sheet; null when there is none.
    const CPPTTextStyleSheet* StyleSheet(DWORD textType) const;

    std::vector<CPPTTextStyleSheet> styles;
    CPPTColorScheme altSchemes;
};

class CPPTNotesSlide final : public CPPTSlide {
public:
    using CPPTSlide::CPPTSlide;
    ~CPPTNotesSlide() override;
    void LoadFromList(std::span<const CPPTBaseObj* const> list, size_t& pos) override;
    void ParseOwnContainer() override;
    void HandOver() override;
    void WriteOwnContainer(RecordOutStream& out) override;
    void TakeFromHost(IQVPPTImpExSlide* slide) override;
    int Kind() const override { return 2; }
    void SetUpAsNotesMaster(const CPPTBaseObj* record);
};

// The twelve alternative schemes a new master offers.
const std::array<ColorSchemeColors, 12>& DefaultAlternativeSchemes();

} // namespace pptconv
