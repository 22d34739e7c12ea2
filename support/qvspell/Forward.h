/*
 * Declares the proofing types by name for pointer and reference use.
 */
#pragma once

class CSpeller;
class CHyphen;
class CSpelThes;
class CGrammarer;
class CSpellUIProviderBase;
class CSpellTextProviderBase;
class CGrammarUIProviderBase;
class GrammarItemBase;
struct SpellItem;
struct SpellResult;
struct CLanguageOptions;
