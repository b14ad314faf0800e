// Text-unit keywords of a project: the source patterns (ana/srcpat_unit) and subentries
// (ana/srcpat_subentry), their records and their defaults.
//
// A source pattern record is a map {kwd, attr, idspec, slspec, slsep}; a subentry record a
// map {kwd}. A keyword list (kwd) is a vector of entries, each a vector of two strings: the
// keyword and its separators.
#pragma once

#include <string>

class cMapObj;
class cObj;

// Appends the entry [keyword, separators] (new copies of both texts) to a keyword list.
void add_kwd_entry(cObj& kwd_list, const std::string& keyword, const std::string& separators);
// Empties the record, then sets kwd [], attr {}, idspec, slspec 0 and slsep "".
void init_srcpat_fields(cMapObj& record, int idspec);
// Empties the record, then sets kwd [].
void init_kwd_list(cMapObj& record);

// The seven standard subentries, which cannot be deleted; exact comparison.
bool is_std_subentry(const std::string& name);
// The subentries that the program can fill by itself.
bool is_auto_subentry(const std::string& name);

// Fill an empty map with the default source patterns and subentries.
void build_default_srcpat_unit(cMapObj& patterns);
void build_default_srcpat_subentry(cMapObj& subentries);
