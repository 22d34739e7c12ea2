// Finished streams written into a storage: a given one, or a new compound file at a path.
#pragma once

#include "platform/com/ObjIdl.h"

#include <span>
#include <string>

namespace pptconv {

class StreamWriter {
public:
    explicit StreamWriter(IStorage* storage);
    explicit StreamWriter(std::u16string fileName);
    ~StreamWriter();
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Creates the file when no storage is held; true when a storage is held afterwards.
    bool Open();
    // False when no storage is held, the stream cannot be created, or not every byte was written.
    bool WriteStream(const char16_t* name, std::span<const BYTE> bytes);
    // S_FALSE when no storage is held; else the storage's Commit(0), after which it is released.
    HRESULT Commit();

private:
    IStorage* m_storage = nullptr;
    std::u16string m_fileName;
};

} // namespace pptconv
