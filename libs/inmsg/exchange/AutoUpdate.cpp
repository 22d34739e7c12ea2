/*
 * Reads an update message's page from the message folder, cuts the parameter block out of it and
 * hands that to the job system. IsJobDue is a separate check that ProcessUpdate does not make
 * itself, so callers wanting it ask first. Every failure on the way ends quietly with no job
 * started.
 */
#include "libs/inmsg/exchange/AutoUpdate.h"

#include "libs/inmsg/exchange/MsgExtractor.h"
#include "libs/inmsg/jobs/DimJob.h"
#include "libs/inmsg/store/MCXCore.h"
#include "libs/inmsg/xml/MessageQueries.h"

#include "platform/win/File.h"

#include <vector>

namespace MRVMCX {

namespace {

// 16 MiB; a larger page is treated as one without a block.
constexpr DWORD kMaxPageBytes = 16u << 20;

} // namespace

std::string FindParameterBlock(const std::string& pageText)
{
    std::string text;
    text.reserve(pageText.size());
    // Only a carriage return directly before a line feed is dropped; a lone one stays.
    for (size_t i = 0; i < pageText.size(); ++i)
        if (!(pageText[i] == '\r' && i + 1 < pageText.size() && pageText[i + 1] == '\n'))
            text += pageText[i];
    const size_t begin = text.find("<dim_params");
    if (begin == std::string::npos)
        return {};
    const std::string close = "</dim_params>";
    // Searching from begin skips a closing tag that stands before the opening one.
    const size_t end = text.find(close, begin);
    if (end == std::string::npos)
        return {};
    return text.substr(begin, end + close.size() - begin);
}

CMsgAutoUpdate::CMsgAutoUpdate() = default;
CMsgAutoUpdate::~CMsgAutoUpdate() = default;

bool CMsgAutoUpdate::IsJobDue(IXMLDOMNode* message)
{
    const std::u16string id = message ? GetMessageId(message) : std::u16string();
    if (id.empty())
        return false;
    CDimJobInfo job;
    job.SetName(id);
    job.SetBaseKey(m_storageKey);
    return !job.IsCanceled();
}

void CMsgAutoUpdate::ProcessUpdate(const std::u16string& relativePath, bool silent)
{
    const std::u16string path = JoinLocalPath(m_messageFolder, relativePath);
    if (path.empty())
        return;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const DWORD size = GetFileSize(file, nullptr);
    std::string text;
    if (size != INVALID_FILE_SIZE && size <= kMaxPageBytes) {
        text.resize(size);
        DWORD got = 0;
        if (!ReadFile(file, text.data(), size, &got, nullptr))
            got = 0;
        text.resize(got);
    }
    CloseHandle(file);
    std::string block = FindParameterBlock(text);
    if (block.empty() || !m_jobSystem)
        return;
    // The length passed on counts this terminating zero.
    block.push_back('\0');
    m_jobSystem->LaunchDownloadJob(block.data(), int(block.size()), path, silent);
}

} // namespace MRVMCX
