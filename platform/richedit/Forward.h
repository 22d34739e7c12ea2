/*
 * Names these types for code that needs only pointers or references.
 */
#pragma once

struct _charformatw;
struct CHARFORMAT2W;
struct _paraformat;
struct PARAFORMAT2;
struct ITextHost;
struct ITextServices;
struct ITextDocument;
struct ITextRange;
struct ITextSelection;
