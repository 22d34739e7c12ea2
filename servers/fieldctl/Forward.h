// Forward declarations of the field control's classes.
#pragma once

class CFCtl;
class CFCtlCheck;
class CFCtlCombo;
class CFCtlEdit;
class CFCtlList;
class CFCtlManager;
class CFFieldCtrl;
class CFFontScaler;
class CFRWBase;
class CFRWExchange;
