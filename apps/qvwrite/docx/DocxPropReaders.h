// Readers of property elements into the flat records: each overlays what the element gives on
// what the record holds. A null element, or one of another type, changes nothing.
#pragma once

#include "apps/qvwrite/docx/DocxRecords.h"

#include "support/xmlbind/Forward.h"

#include <optional>

namespace docx {

// rPr (CT_RPr) and the paragraph mark's rPr (CT_ParaRPr).
void ReadRunProps(const xmlbind::impl::A_CT_base* rPr, DocxRunProps& out);
// pPr, a style's or a level's pPr (CT_PPrBase and types built on it).
void ReadParaProps(const xmlbind::impl::A_CT_base* pPr, DocxParaProps& out);
// cnfStyle (CT_Cnf): the twelve-character val, else the named flags.
void ReadCnfStyle(const xmlbind::impl::A_CT_base* cnf, std::optional<DocxCnfStyle>& out);
// sectPr (CT_SectPr).
void ReadSectionProps(const xmlbind::impl::A_CT_base* sectPr, DocxSectionProps& out);

} // namespace docx
