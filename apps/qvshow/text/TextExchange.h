// The text side of the PowerPoint filter's text interface: what each call stores in or reads
// from a slide text, over the filter's packed byte arrays. The COM part forwards here.
#pragma once

#include "platform/com/OaIdl.h"
#include "platform/win/WinDef.h"

#include <span>
#include <vector>

class CPText;

namespace qvshow::exchange {

// Bit 0 of flags: the rich (RTF) form; else the plain text. S_OK.
HRESULT SetText(CPText& text, ULONG flags, BSTR value);
// *out null first; S_FALSE when the asked form is not current.
HRESULT GetText(CPText& text, ULONG flags, BSTR* out);
// Frees the paragraph and character runs (language runs stay).
HRESULT ClearFormat(CPText& text);
// S_FALSE for count 0, E_INVALIDARG for a null block or a record past the block (nothing
// appended), else S_OK; existing runs stay.
HRESULT SetParaformats(CPText& text, LONG count, std::span<const BYTE> block);
// As SetParaformats; runs with the symbol font are split into symbol and other stretches and
// the symbol characters (U+F020-U+F0FF) become their low byte.
HRESULT SetCharformats(CPText& text, LONG count, std::span<const BYTE> block);
HRESULT SetSpecInfo(CPText& text, LONG count, std::span<const BYTE> block);
// S_FALSE (empty out) without current runs.
HRESULT GetParaformats(CPText& text, LONG* count, std::vector<BYTE>* out);
HRESULT GetCharformats(CPText& text, LONG* count, std::vector<BYTE>* out);
HRESULT GetSpecInfo(CPText& text, LONG* count, std::vector<BYTE>* out);
// S_FALSE for a null or short block.
HRESULT SetRulerInfo(CPText& text, std::span<const BYTE> block);
// S_FALSE (out untouched) while the ruler's mask is 0.
HRESULT GetRulerInfo(CPText& text, std::vector<BYTE>* out);

} // namespace qvshow::exchange
