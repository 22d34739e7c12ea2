// The text frames of a document's main text for scripts: the Frames collection and one Frame.
// A Frame names its frame by index in the main text's list and checks the index at every call.
#pragma once

#include "platform/mfc/CmdTarget.h"
#include "platform/mfc/Dispatch.h"

class CFrame;
class CWDocument;

extern const IID IID_IFrames;
extern const IID IID_IFrame;

class CAFrames : public CCmdTarget {
    DECLARE_DYNCREATE(CAFrames)
public:
    CAFrames();
    ~CAFrames() override;
    static IDispatch* Create(CWDocument* document);

    LONG GetCount();
    IDispatch* Item(LONG index);
    void Delete(LONG index);
    LONG Add();
    IUnknown* NewEnum();

    CWDocument* m_pDocument = nullptr;

protected:
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};

class CAFrame : public CCmdTarget {
    DECLARE_DYNCREATE(CAFrame)
public:
    CAFrame();
    ~CAFrame() override;

    float GetPosX();
    void SetPosX(float value);
    float GetPosY();
    void SetPosY(float value);
    LONG GetPosXRelativeTo();
    void SetPosXRelativeTo(LONG value);
    LONG GetPosYRelativeTo();
    void SetPosYRelativeTo(LONG value);
    float GetPosXDistFromText();
    void SetPosXDistFromText(float value);
    float GetPosYDistFromText();
    void SetPosYDistFromText(float value);
    float GetSizeX();
    void SetSizeX(float value);
    float GetSizeY();
    void SetSizeY(float value);
    LONG GetHeightType();
    void SetHeightType(LONG value);
    LONG GetTextWrapping();
    void SetTextWrapping(LONG value);
    LONG GetCalloutAttachment();
    void SetCalloutAttachment(LONG value);
    LONG GetArrowheadStyle();
    void SetArrowheadStyle(LONG value);
    LONG GetArrowheadLength();
    void SetArrowheadLength(LONG value);
    LONG GetArrowheadWidth();
    void SetArrowheadWidth(LONG value);
    LONG GetCalloutLineStyle();
    void SetCalloutLineStyle(LONG value);
    void SetFocus();
    void UnSetFocus();

    CWDocument* m_pDocument = nullptr;
    LONG m_nIndex = -1;

protected:
    CFrame* Frame() const;
    // The frame takes its new place and the text around it is laid out again.
    void Refresh(CFrame* frame);
    // A changed callout setting: the callout's point is placed again, then the refresh.
    void Replace(CFrame* frame);
    IUnknown* GetInterfaceHook(const void* iid) override;
    DECLARE_DISPATCH_MAP()
};
