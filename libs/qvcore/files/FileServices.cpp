#include "libs/qvcore/files/FileServices.h"

#include "libs/qvcore/mail/SendMail.h"
#include "libs/qvcore/seams/Seams.h"

namespace qvcore::seams {

void InstallFileServices(Hooks& h)
{
    h.sendMail = [](const CString& path, const CString& name, BOOL asBody) {
        return BOOL(QVSendMail(path, name, asBody));
    };
}

} // namespace qvcore::seams
