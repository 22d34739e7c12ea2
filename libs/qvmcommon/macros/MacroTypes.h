// The kinds of macro modules and documents, and the script languages.
#pragma once

// The kind of a module or macro document (32-bit).
enum QVMACROMODULE_TYPE : int {
    QVMACROMODULE_DOCUMENT = 1,
    QVMACROMODULE_GLOBAL = 2,
    QVMACROMODULE_MULTIAPP = 4,
};

// The language of a module (32-bit): 0 JScript, every other value VBScript.
enum QVMACRO_SCRIPT : int {
    QVMACRO_JSCRIPT = 0,
    QVMACRO_VBSCRIPT = 1,
};
