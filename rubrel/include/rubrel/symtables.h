// The vocabulary of RTF style definitions: numbered control words and symbols, meta symbols,
// and the sets of control words that classify entries for the table machinery.
#pragma once

#include <string_view>

#include "baslen/gstring.h"
#include "core/cref.h"

namespace RTF {

inline constexpr int control_word_count = 441;
inline constexpr int meta_symbol_count = 34;
inline constexpr int no_meta_symbol = 33;

// Control-word classes.
enum word_class {
    class_destination = 0,
    class_document = 1,
    class_section = 2,
    class_paragraph = 3,
    class_character = 4,
    class_brace = 5,
    class_destination_option = 6,
    class_special = 7,
};

// Control-word kinds.
enum word_kind { kind_flag = 0, kind_value = 1, kind_toggle = 2, kind_symbol = 3 };

// Numbers the writers refer to.
inline constexpr int cw_group_open = 1;
inline constexpr int cw_group_close = 2;
inline constexpr int cw_pard = 99;
inline constexpr int cw_intbl = 102;
inline constexpr int cw_trowd = 261;
inline constexpr int cw_cell = 375;
inline constexpr int cw_row = 376;
inline constexpr int cw_par = 377;
inline constexpr int cw_line = 381;
inline constexpr int cw_hex = 404;
inline constexpr int meta_open_table = 21;
inline constexpr int meta_close_table = 22;

// Columns of the constant tables; a number out of range gives the entry of number 0 (the
// empty keyword) or of the empty meta symbol.
const char* keyword(int number);
bool is_destination(int number);
// The word as an entry writes it: the keyword, "\*" in front for a destination.
std::string_view written_word(int number);
int word_class_of(int number);
int word_kind_of(int number);
const char* meta_name(int number);
bool meta_is_value(int number);
bool meta_takes_params(int number);
int meta_min_params(int number);

}  // namespace RTF

class gRtfSymbolTables : public cShared {
public:
    gRtfSymbolTables();
    virtual ~gRtfSymbolTables() = default;

    // Makes the tables and the five sets ready; before, nothing is found and no set holds.
    void fill() { filled_ = true; }

    // Trailing white space is ignored; 0 for a text that is no keyword.
    int lookup_control_word(std::string_view text) const;
    // Trailing white space is ignored; 33 for a text that is no meta symbol.
    int lookup_meta_symbol(std::string_view text) const;

    bool is_row_definition(int number) const { return in(number, 262, 305); }
    bool is_border_side(int number) const { return in(number, 276, 285); }
    bool is_border_attribute(int number) const { return in(number, 186, 213); }
    bool is_border_style(int number) const { return in(number, 186, 210); }
    bool is_shading(int number) const { return in(number, 214, 226); }

    static bool opens_table(int number) { return number == RTF::cw_trowd; }
    static bool is_table_structure(int number) {
        return number == RTF::cw_trowd || number == RTF::cw_cell || number == RTF::cw_row;
    }
    static bool meta_opens_table(int number) { return number == RTF::meta_open_table; }
    static bool meta_closes_table(int number) { return number == RTF::meta_close_table; }
    static bool meta_is_table_structure(int number) {
        return number == RTF::meta_open_table || number == RTF::meta_close_table;
    }

private:
    bool in(int number, int from, int to) const { return filled_ && number >= from && number <= to; }

    // The names are looked up in one index of the constant tables, made once for the process.
    bool filled_ = false;
};

namespace RTF {
// The tables of the running output; empty outside a run.
extern cRef<gRtfSymbolTables> symbol_tables;
// The tables of the run, created and filled when there are none.
gRtfSymbolTables& symbols();
}  // namespace RTF
