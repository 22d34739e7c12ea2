// In-process servers that set-up registers, registered from the modules beside the program on a
// configuration no installer has run on.
#pragma once

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

// A class a program creates through COM and the module that serves it (a bare name).
struct QVServerClass {
    const char16_t* clsid; // "{...}"
    const char16_t* module;
};

// The classes that every program creates through the framework, the drawing layer, the controls
// and the messages: shapes and their attribute sets, pictures and their surfaces, charts, XML
// readers and writers, script engines, the field control, page effects, the browser control,
// drawings on the clipboard.
std::span<const QVServerClass> QVCommonServerClasses();

// Calls DllRegisterServer of the module of every class of `classes` that has no in-process
// server registered, or one that is not the module beside the program (each module once; bare
// names are looked up beside the program only, and the modules stay loaded). True when every
// class is registered afterwards. A registration that succeeded is marked in the store with the
// modules' files (path, size, time): a later start from the same files reads that mark alone,
// and one from other or rebuilt files registers again.
bool QVRegisterServersIfMissing(std::span<const QVServerClass> classes);

// The same for classes given by their keys under HKEY_CLASSES_ROOT: unless the mark says the
// modules' files registered them, every module of `modules` is registered.
bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules);

// The registration a program writes at every start (its classes, scripts, type libraries),
// named `what`: current when this program's and the framework's files, as they are now, wrote
// it (QVMarkStartRegistration after writing it, which flushes it to disk) and each key of
// `present` (under HKEY_CLASSES_ROOT; empty ones are passed over) is there. A start that finds
// it current need not write it again.
bool QVStartRegistrationCurrent(const char16_t* what, std::initializer_list<std::u16string_view> present);
void QVMarkStartRegistration(const char16_t* what);

// The extension a document template's filter registers under HKEY_CLASSES_ROOT (".qzw" of
// "*.qzw;*.qzt"); empty when it names none.
std::u16string QVFirstFilterExtension(std::u16string_view filterExt);
