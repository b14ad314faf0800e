// Menus built at run time from menu files, one handler per menu line:
//   <class>|<menu path>[%<status text>][=<parameters>]   # comment
//   #dll: <module>
#pragma once

#include <string>

class cHandlerList;

// Reads the menu file into `list`'s menu, line by line. False when the file cannot be opened
// or a line is longer than 1023 characters (reported with file and line, the line skipped);
// single lines that fail are reported and skipped. "#dll:" lines load modules only when the
// menu file lies in the program folder.
bool CreateMenuFromFile(cHandlerList* list, const char* path);
void CreateMenu(cHandlerList* list, const char* line);
void CreateMenu(cHandlerList* list, const std::string& line);
void CreateMenu(cHandlerList* list, const char* name, const char* params);
