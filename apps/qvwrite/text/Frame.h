// CFrame: a rectangle on a page through which a text body flows. Every body owns a chain of
// frames (the main text's chain is its pages); text frames are anchored in another body.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win/WinDef.h"

#include <memory>

class CWDocument;
class CTextBody;

// The frame's representative in the drawing-object layer.
class STUB_frame {
public:
    explicit STUB_frame(class CFrame* frame) : m_pFrame(frame) {}
    CFrame* m_pFrame;
};

class CFrame {
public:
    static constexpr INT NeverLaidOut = INT(0x80000000);

    CFrame();
    CFrame(CWDocument* document, CTextBody* anchorBody, CTextBody* contentBody, INT x, INT y, INT width, INT height,
           LONG_PTR hRef, LONG_PTR vRef, INT hAnchor, INT vAnchor, INT heightMode, INT widthMode, INT hPadding, INT vPadding,
           INT wrapAround);
    virtual ~CFrame();
    CFrame(const CFrame&) = delete;
    CFrame& operator=(const CFrame&) = delete;

    // Unlinks the frame from its anchor body; deletes it when it is owned.
    virtual void Destroy();

    // "Frame %d" with the smallest number no other frame of the same list uses.
    CString MakeUniqueName() const;
    int CountChainFrames() const;
    // The process-wide counter of frame serials (tests).
    static void ResetSerialForTesting();

    std::unique_ptr<STUB_frame> stub;
    RECT rect{NeverLaidOut, 0, 0, 0};
    CTextBody* anchorBody = nullptr;
    CTextBody* contentBody = nullptr;
    CWDocument* document = nullptr;
    CFrame* next = nullptr;
    INT wrapExcluded = 0;
    INT wrapAround = 1;
    INT hAnchor = 1;
    INT vAnchor = 2;
    // A column, page or paragraph number, or the reference frame itself (pointer-sized).
    LONG_PTR hRef = -1;
    LONG_PTR vRef = -1;
    INT hPadding = 0, vPadding = 0;
    INT x = 0, y = 0;
    INT width = 0, height = 0;
    INT widthMode = 1;
    INT heightMode = 1;
    INT maxHeight = 0;
    INT limitParagraph = 0;
    INT linkIndex = 0, linkBase = 0;
    std::unique_ptr<BYTE[]> linkTable;
    INT hasCallout = 0;
    INT calloutParagraph = -1, calloutDy = 0, calloutDx = 0;
    POINT calloutAnchor{}, calloutAttach{};
    INT lineStyle = 0, lineEnds1 = 0, lineEnds2 = 1, lineEnds3 = 1, calloutElbow = 0;
    COLORREF lineColour = 0;
    CString name;
    INT userValue = 0;
    INT owned = 0;
    INT trackerShown = 0;
    RECT lastPageRect{};
    std::u16string contentText;
    INT serial;
    // Set while the document or body that lists the frame is being destroyed.
    INT destroying = 0;
};
