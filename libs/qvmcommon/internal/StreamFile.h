// A CFile over an IStream, for archives of module streams.
#pragma once

#include "platform/com/ObjIdl.h"
#include "platform/mfc/File.h"

namespace qvmacro {

// Holds one counted reference to the stream from constructor to destructor, so Close does not
// detach it. The stream passed in must not be null; position and length are the stream's own.
class StreamFile final : public CFile {
public:
    explicit StreamFile(IStream* pStream);
    ~StreamFile() override;
    UINT Read(void* lpBuf, UINT nCount) override;
    void Write(const void* lpBuf, UINT nCount) override;
    ULONGLONG Seek(LONGLONG lOff, UINT nFrom) override;
    ULONGLONG GetPosition() const override;
    ULONGLONG GetLength() const override;
    void SetLength(ULONGLONG dwNewLen) override;
    void Flush() override;
    void Close() override;
    void Abort() override;

private:
    IStream* m_pStream;
};

} // namespace qvmacro
