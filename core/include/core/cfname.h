// File names taken apart, numbered variants of them, and runtime and configuration files
// found near the program. A name's folder part ends at its last '/' or '\'; its extension
// starts at the last dot of the base name (a leading dot, as in ".profile", starts none).
#pragma once

#include <string>

std::string changeExt(const char* name, const char* ext);
std::string extractFileName(const char* name, bool withExt);
std::string extractDirName(const char* name);
std::string extractExtension(const char* name);

// name with "_1", "_2", ... before its extension: the first that names no file (at most 1000).
std::string getNextVersion(const char* name);

// Numbering of a name that carries four digits right before marker: see the definitions.
bool fNextReadName(const char* name, std::string last, std::string& result, int& counter,
                   const char* marker);
bool fNextWritName(const char* name, std::string last, std::string& result, int& counter,
                   const char* marker);

// The path of an existing runtime or configuration file, searched in the program folder and
// beside it; null when there is none. The text stays valid until the next search of the
// calling thread. A relative name is looked for in the current folder only after the
// program's folders.
const char* pGetRuntimeFileName(const char* name, const char* subdir, bool report);
const char* pGetCfgFileName(const char* name, bool report);
