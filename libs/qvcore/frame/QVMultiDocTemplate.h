// The document template of the three programs: MFC's multi-document template whose menu is an
// object it can rebuild (after a language change) while child frames keep a pointer to it.
#pragma once

#include "platform/mfcui/Menu.h"
#include "platform/mfcui/MultiDocTemplate.h"

class CQVMultiDocTemplate : public CMultiDocTemplate {
    DECLARE_DYNAMIC(CQVMultiDocTemplate)
public:
    CQVMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                        CRuntimeClass* pViewClass);
    ~CQVMultiDocTemplate() override;

    // The strings, then (resource id not 0, no menu yet) the menu and accelerators of the id
    // from the current resource handle.
    void LoadTemplate() override;
    // Loads the menu of the resource id again.
    void ReCreateMenu();
    CMenu* GetMenu() { return &m_menu; }

    UINT GetMenuResourceID() const { return m_nIDResource; }
    UINT GetServerResourceID() const { return m_nIDServerResource; }
    UINT GetEmbeddingResourceID() const { return m_nIDEmbeddingResource; }
    UINT GetContainerResourceID() const { return m_nIDContainerResource; }
    HMENU& GetServerHMenuRef() { return m_hMenuInPlaceServer; }
    HACCEL& GetServerHAccelRef() { return m_hAccelInPlaceServer; }
    HMENU& GetEmbeddingHMenuRef() { return m_hMenuEmbedding; }
    HACCEL& GetEmbeddingHAccelRef() { return m_hAccelEmbedding; }
    HMENU& GetContainerHMenuRef() { return m_hMenuInPlace; }
    HACCEL& GetContainerHAccelRef() { return m_hAccelInPlace; }

    CMenu m_menu;
};
