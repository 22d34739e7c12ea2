// Presentation files built in tests: persist objects laid out behind each other with their
// persist directory, user edit and current user, and the parts of an exported stream found again.
#pragma once

#include "servers/pptconv/tests/RecordBuilder.h"

#include "platform/com/ObjIdl.h"

#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pptconv_test {

// A storage in memory holding "PowerPoint Document" (objects[0] is the document container, persist
// id 1), "Current User" and, when not empty, "Pictures".
IStorage* BuildPresentation(const std::vector<std::vector<BYTE>>& objects, const std::vector<BYTE>& pictures = {});
std::vector<BYTE> ReadStreamBytes(IStorage* stg, const char16_t* name);
bool HasStream(IStorage* stg, const char16_t* name);

Rec DocumentAtom(DWORD notesMasterPersistId = 0);
Rec SlideAtom(DWORD layout, DWORD master, DWORD notes, WORD flags);
Rec NotesAtom(DWORD slideId, WORD flags = 0);
Rec PersistAtom(DWORD persistId, DWORD texts, DWORD slideId);
Rec String(WORD instance, std::u16string_view text);
Rec Scheme(WORD instance, DWORD first);

// What an exported document stream holds: persist offsets by id and the top-level records.
struct ExportedStream {
    std::vector<BYTE> bytes;
    std::map<DWORD, DWORD> offsets; // persist id → offset
    DWORD directoryAt = 0;
    // The type of the record at a persist id's offset; 0 when none.
    WORD TypeAt(DWORD persistId) const;
    // Record bodies of this type anywhere under the record at offset (the record itself included).
    std::vector<std::vector<BYTE>> Find(DWORD offset, WORD type, std::optional<WORD> instance = std::nullopt) const;
};
ExportedStream ReadExported(std::vector<BYTE> bytes);

} // namespace pptconv_test
