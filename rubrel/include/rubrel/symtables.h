// The vocabulary of RTF style definitions: numbered control words and symbols, meta symbols,
// and the sets of control words that classify entries for the table machinery.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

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

    // Enters both tables and the five sets.
    void fill();

    // Trailing white space is ignored; 0 for a text that is no keyword.
    int lookup_control_word(const gString& text) const;
    // Trailing white space is ignored; 33 for a text that is no meta symbol.
    int lookup_meta_symbol(const gString& text) const;

    bool is_row_definition(int number) const { return row_definition_.count(number) != 0; }
    bool is_border_side(int number) const { return border_side_.count(number) != 0; }
    bool is_border_attribute(int number) const { return border_attribute_.count(number) != 0; }
    bool is_border_style(int number) const { return border_style_.count(number) != 0; }
    bool is_shading(int number) const { return shading_.count(number) != 0; }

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
    // Buckets chosen by the ELF hash of the key.
    class table {
    public:
        explicit table(unsigned buckets) : buckets_(buckets) {}
        void insert(const std::string& key, int value);
        const int* find(const std::string& key) const;

    private:
        std::vector<std::map<std::string, int>> buckets_;
    };

    table meta_;
    table words_;
    std::set<int> row_definition_;
    std::set<int> border_side_;
    std::set<int> border_attribute_;
    std::set<int> border_style_;
    std::set<int> shading_;
};

namespace RTF {
// The tables of the running output; empty outside a run.
extern cRef<gRtfSymbolTables> symbol_tables;
// The tables of the run, created and filled when there are none.
gRtfSymbolTables& symbols();
}  // namespace RTF
