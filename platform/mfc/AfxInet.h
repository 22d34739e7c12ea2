// MFC's internet classes, all in one include as MFC offers them.
#pragma once

#include "platform/mfc/FtpFileFind.h"
#include "platform/mfc/InternetConnection.h"
#include "platform/mfc/InternetFile.h"
#include "platform/mfc/InternetSession.h"
