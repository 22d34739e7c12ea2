// Folder and file tests and the creation of folder paths.
#pragma once

#include "platform/win/WinDef.h"

#include <string>

// True when the path names an existing directory ("C:" tests the drive's root).
bool DirectoryExists(const WCHAR* path);
// True when the file can be opened for reading without sharing.
bool FileExists(const WCHAR* path);
// Creates every missing folder of the path (paths of 260 units or more fail) so that only the
// user may write to them; true when the whole path is then a directory.
bool CreateFolderPath(const WCHAR* path);
// The same, with folders only the user may enter.
bool CreatePrivateFolderPath(const WCHAR* path);
// An absolute path with a drive or a root: the only folders the library copies into or
// deletes from.
bool IsAbsoluteFolder(const std::u16string& path);
// A relative path that stays inside the folder it is joined to: no drive, root, server or
// ".." part (either separator).
bool IsContainedRelativePath(const std::u16string& path);
// A file the library may read as its own: it exists and belongs to the user.
bool IsOwnFile(const WCHAR* path);
// A folder the library may write into: it belongs to the user and others cannot write to it.
bool IsOwnFolder(const WCHAR* path);
