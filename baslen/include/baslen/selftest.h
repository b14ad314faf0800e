// Console routines for trying the string, path, file-list and hash classes by hand. They
// talk on the standard streams; a text that they read ends at a double quote character.
#pragma once

void gstring_tst();
void gpathstring_tst();
void split_tst();
void match_tst();
void gfilelist_tst();
void ifiln_tst();
void strlist_tst();

// Writes every answer read after its prompt, so that a dialogue fed from a file reads as
// one. Off by default.
void selftest_echo_input(bool on);
