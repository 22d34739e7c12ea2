// In-process servers that set-up registers, registered from the modules beside the program on a
// configuration no installer has run on.
#pragma once

#include <initializer_list>
#include <span>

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
// server registered (each module once; bare names are looked up beside the program only, and
// the modules stay loaded). True when every class is registered afterwards; a configuration that
// has them all is only read.
bool QVRegisterServersIfMissing(std::span<const QVServerClass> classes);

// The same for classes given by their keys under HKEY_CLASSES_ROOT: when any is missing, every
// module of `modules` is registered.
bool QVRegisterServersIfMissing(std::initializer_list<const char16_t*> classKeys,
                                std::initializer_list<const char16_t*> modules);
