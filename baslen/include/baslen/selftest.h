// Console routines for trying the string, path, file-list and hash classes by hand. They
// talk on the standard streams; a text that they read ends at a double quote character.
#pragma once

#include <iosfwd>

void gstring_tst();
void gpathstring_tst();
void split_tst();
void match_tst();
void gfilelist_tst();
void ifiln_tst();
void strlist_tst();

// The same on other streams. echo writes every answer after its prompt, so that a dialogue
// fed from a file reads as one.
void gstring_tst(std::istream& in, std::ostream& out, bool echo);
void gpathstring_tst(std::istream& in, std::ostream& out, bool echo);
void split_tst(std::istream& in, std::ostream& out, bool echo);
void match_tst(std::istream& in, std::ostream& out, bool echo);
void gfilelist_tst(std::istream& in, std::ostream& out, bool echo);
void ifiln_tst(std::istream& in, std::ostream& out, bool echo);
void strlist_tst(std::istream& in, std::ostream& out, bool echo);
