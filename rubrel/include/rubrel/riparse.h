// Working state of the style definition parser ri_parse (grammar in riparse.y): the style
// definition that receives the entries.
#pragma once

#include "baslen/gstring.h"
#include "baslen/parse.h"

class gRtfSDEntry;
class gRtfSDParm;

class ri_parse_base : public gParseBase {
public:
    ri_parse_base() : target_(nullptr) {}

    // The list that receives the entries; not owned.
    void target(gRtfSDParm* t) { target_ = t; }

protected:
    // Entries are handed over as raw pointers holding one reference; null is "absent".
    static void release_entry(gRtfSDEntry* e);
    static void release_list(gRtfSDParm* l);

    void clear_target();
    void append(gRtfSDEntry* e);
    gRtfSDEntry* make_word(int number);
    gRtfSDEntry* make_symbol(int number);
    gRtfSDEntry* control_word(int number);
    gRtfSDEntry* word_with_param(int number, gRtfSDEntry* param);
    gRtfSDEntry* param_number(gString* text);
    gRtfSDEntry* param_meta(gRtfSDEntry* meta);
    gRtfSDEntry* make_meta(int number, gRtfSDParm* params);
    gRtfSDParm* new_list(gRtfSDEntry* e);
    gRtfSDParm* add_to_list(gRtfSDParm* l, gRtfSDEntry* e);
    gRtfSDEntry* make_text(gString* text);

private:
    gRtfSDParm* target_;
};
