// spread::CTX: a worksheet's calculation context. It names its sheet and owns the locale
// context that the sheet's texts are read and printed in, made from the user's locale when
// the sheet is made.
#pragma once

#include "support/qvcells/CTX.h"

#include <memory>

class CSDoc;

namespace spread {

class CTX : public cells::CTX {
public:
    // Without memory for its own locale context it works in the user's shared one.
    explicit CTX(CSDoc* sheet);
    ~CTX() override;
    CTX(const CTX&) = delete;
    CTX& operator=(const CTX&) = delete;

    CSDoc* GetSheet() const { return m_sheet; }
    // The locale context the sheet owns (null when it could not be made); a switch
    // (SetLCTX) stands in front of it for a while and hands it back.
    const cells::LCTX* GetOwnLocale() const { return m_locale.get(); }

private:
    std::unique_ptr<cells::LCTX> m_locale;
    CSDoc* m_sheet;
};

} // namespace spread
