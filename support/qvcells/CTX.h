// The calculation context passed to every parse, print and evaluation of the engine: the cell
// manager (sheet) the work happens on and the locale context that text is read and written in.
#pragma once

#include "support/envkit/CTXProviderBase.h"
#include "support/envkit/LocaleContext.h"
#include "support/qvcells/Forward.h"
#include "platform/win/WinDef.h"

namespace cells {

using LCTX = envkit::multilang::CLocaleContext;

// The invariant locale context of files and exchanges: "." decimal, "," list, ";" array rows.
extern const LCTX& invariant_LCTX;

// The user's locale context (envkit's user locale).
const LCTX& user_LCTX();

class CTX : public envkit::CCTXBase {
public:
    // A null locale means the user's locale.
    explicit CTX(CCCellManager* manager = nullptr, const LCTX* locale = nullptr);
    ~CTX() override;
    CTX(const CTX&) = default;
    CTX& operator=(const CTX&) = default;

    CCCellManager* GetCellManager() const { return m_pManager; }
    void SetCellManager(CCCellManager* manager) { m_pManager = manager; }

    const LCTX* GetLocaleContext() const override { return m_pLocale; }
    const LCTX& GetLCTX() const { return *m_pLocale; }
    // Switches the locale; answers the previous one (null switches to the user's).
    const LCTX* SetLCTX(const LCTX* locale);

    // The identity of the sheet the context works on (0 without a cell manager).
    DWORD GetSheetId() const;
    // Serials count from 1 January 1904: the sheet's workbook is of the 1904 date system.
    bool IsDate1904() const;

private:
    CCCellManager* m_pManager;
    const LCTX* m_pLocale;
};

// Switches a context's locale for a scope.
class CLCTXSwitch {
public:
    CLCTXSwitch(CTX& ctx, const LCTX& locale) : m_ctx(ctx), m_old(ctx.SetLCTX(&locale)) {}
    ~CLCTXSwitch() { m_ctx.SetLCTX(m_old); }
    CLCTXSwitch(const CLCTXSwitch&) = delete;
    CLCTXSwitch& operator=(const CLCTXSwitch&) = delete;

private:
    CTX& m_ctx;
    const LCTX* m_old;
};

} // namespace cells
