// The filter's model of one presentation: filled from the document container and handed to the
// host on import; gathered from the host and written as the document stream on export.
#pragma once

#include "servers/pptconv/escher/IOContext.h"
#include "servers/pptconv/escher/Shapes.h"
#include "servers/pptconv/presentation/DocumentSettings.h"
#include "servers/pptconv/presentation/Environment.h"
#include "servers/pptconv/presentation/ExternalObjects.h"
#include "servers/pptconv/presentation/Slides.h"

#include <array>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <utility>
#include <vector>

namespace pptconv {

class CPPTBaseObj;
class RecordOutStream;

inline constexpr WORD kRecDocumentAtom = 1001;
inline constexpr WORD kRecEndDocumentAtom = 1002;
inline constexpr WORD kRecDrawingGroup = 1035;
inline constexpr WORD kRecDocInfoList = 2000;

class CPPTDocument final : public escher::PresentationClient {
public:
    // pictures: the import's "Pictures" stream (borrowed); empty for an export.
    explicit CPPTDocument(std::span<const BYTE> pictures = {});
    ~CPPTDocument() override;
    CPPTDocument(const CPPTDocument&) = delete;
    CPPTDocument& operator=(const CPPTDocument&) = delete;

    // Import. False (nothing read) for a container whose first child is not a 40-byte document
    // atom. lookup resolves persist ids for the slides and external objects.
    bool Parse(const CPPTBaseObj& documentContainer, PersistLookup lookup, IQVPPTImpExDocument* host);
    void Transfer(IQVPPTImpExDocument* host);

    // Export. False when the host delivers no first slide (what was gathered is still written).
    bool Gather(IQVPPTImpExDocument* host);
    // The whole document stream; pictures (empty when none) come from Pictures() afterwards.
    std::vector<BYTE> Write();
    std::span<const BYTE> Pictures() const { return m_io.PictureData(); }
    // What the import left out because its bytes could not be read, one line each.
    const std::vector<std::string>& LeftOut() const { return m_io.leftOut; }

    // PresentationClient
    void ReadClientTextBox(std::span<const BYTE> body, IDrawing* shape) override;
    void ReadClientData(std::span<const BYTE> body, IDrawing* shape) override;
    bool WriteClientTextBox(escher::ShapeContainer& shape, IDrawing* drawing) override;
    bool WriteClientData(escher::ShapeContainer& shape, IDrawing* drawing) override;

    std::array<BYTE, 40> documentAtom{};
    bool hasDocumentAtom = false;
    CPPTEnvironment environment;
    CPPTExternalObjectList externals;
    SoundCollection sounds;
    std::vector<std::unique_ptr<CPPTSlide>> slides;
    std::unique_ptr<CPPTNotesSlide> notesMaster;
    CPPTSlideViewInfo viewInfo;
    std::vector<std::unique_ptr<CPPTHeadersFooters>> headersFooters;
    SlideShowSettings showInfo;
    bool hasShowInfo = false;
    NamedShows namedShows;
    std::map<LONG, LONG> idMap;
    // Offsets of the persist objects written, persist id 1 first.
    std::vector<DWORD> persistOffsets;

    // The persist ids the slide list objects get: from 2, skipping 4 when there is a notes master.
    std::vector<DWORD> PersistIds() const;

private:
    // listed: the persist ids the document's slide lists named so far; an entry naming one again
    // is left out.
    void ReadSlideList(const CPPTBaseObj& list, std::set<DWORD>& listed);
    void WriteSlideList(RecordOutStream& out, int kind, const std::vector<DWORD>& ids) const;
    void SetDocumentAtomField(size_t at, DWORD value, size_t width);
    DWORD DocumentAtomField(size_t at) const;
    // Hands a shape's action (start -1) or its text's stretch's to a host that keeps them.
    void HandClickLink(IDrawing* shape, LONG start, LONG end, bool hover, const InteractiveAtom& atom);
    // The host's actions of the shape: its own (text false) or its text's stretches, each with
    // its hyperlink added to the external objects.
    struct ClickLinkOut {
        LONG start, end;
        bool hover;
        InteractiveAtom atom;
    };
    std::vector<ClickLinkOut> ClickLinksOf(IDrawing* shape, bool text);
    // The hyperlinks no action handed to the host refers to go to the host's document, which
    // keeps them (import); those the host's document keeps are added to the external objects
    // (export). Nothing for a host that keeps none.
    void HandDocumentLinks(IQVPPTImpExDocument* host);
    void GatherDocumentLinks(IQVPPTImpExDocument* host);
    std::set<DWORD> m_handedLinks; // the hyperlink ids of actions the host kept
    // Export: each host slide's id to the id and place (from 1) its slide gets in the file.
    std::map<LONG, std::pair<DWORD, LONG>> m_slidePlaces;

    escher::PPTIOContext m_io;
    escher::DrawingGroupContainer m_dgg;
    PresentationContext m_ctx;
    // The numbering a shape's client data gave, for its client text box read next.
    std::vector<CPPTText::Numbering> m_numbering;
    IDrawing* m_numberingShape = nullptr;
    // The numbering of slide-list texts by slide id and the text's place among its slide's texts.
    std::map<std::pair<DWORD, DWORD>, std::vector<CPPTText::Numbering>> m_outlineNumbering;
};

} // namespace pptconv
