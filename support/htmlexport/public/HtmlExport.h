// The HTML export engine: an in-process class that writes a presentation as HTML pages with a
// picture per slide, reading the presentation through the PowerPoint filter's document
// interface. Header-only: the class id, the interface and the settings record it reads.
#pragma once

#include "platform/com/OleAuto.h"
#include "platform/com/Unknwn.h"

inline constexpr CLSID CLSID_HtmlExport = qvcom::ParseGuidLiteral("9F27A4CA-1A48-44C5-9126-527ADF530195");

// The export's settings, as the program's wizard fills them. Strings are BSTRs owned by the
// record (null or empty counts as empty); in process the string slots are pointer-sized.
struct HtmlExportSettings {
    DWORD Flags; // bit 1 advance automatically after AdvanceSeconds; bit 2 the title lines apply
    BSTR OutputPath; // the main page
    BSTR TemplateFolder; // ends with a separator; holds "slidetempl.html"
    BSTR TemplateRoot;
    BSTR FileExtension; // of the pages, without a dot
    BSTR ImageFolder; // sub-folder of the pictures; empty: beside the pages
    DWORD ImageFormat; // 0 GIF, 1 JPG, 2 PNG
    DWORD ImageWidth;
    DWORD ImageHeight;
    DWORD AuxImageWidth;
    DWORD AuxImageHeight;
    DWORD ExportKind;
    DWORD AuxImageOption;
    BSTR TitleLines[4];
    BSTR TitleText;
    BSTR DocumentPath;
    DWORD AdvanceSeconds;
    COLORREF Colors[5]; // background, text, and three more page colours
    DWORD ColorChoice;
    DWORD TypeVariant;
};

struct IHtmlExport : IUnknown {
    // 0 when every page and picture was written; 1 otherwise (no presentation, no output path,
    // a file that cannot be written).
    STDMETHOD(Export)(HtmlExportSettings* settings) PURE;
    STDMETHOD(Reserved)() PURE;
    // The presentation's IQVPPTImpExDocument (any IUnknown of it); a reference is kept.
    STDMETHOD(SetPresentation)(IUnknown* presentation) PURE;
};
QV_DECLARE_INTERFACE_IID(IHtmlExport, "1C9BB29D-C9C3-42B3-9021-A8CFF8187916");
