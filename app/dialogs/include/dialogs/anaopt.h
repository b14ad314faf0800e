// The comment analysis options (ana: auto_enum, auto_num, start_on_par, tab_width,
// verb_indent) as the analysis options dialog edits them.
#pragma once

struct cAnaOptions {
    // Reads the five settings; a missing or unconvertible one keeps 0.
    cAnaOptions();
    // The ranges of the two number fields.
    static constexpr int tab_min = 1, tab_max = 16, indent_min = 0, indent_max = 32;
    bool tab_width_ok() const { return tab_width >= tab_min && tab_width <= tab_max; }
    bool verb_indent_ok() const { return verb_indent >= indent_min && verb_indent <= indent_max; }
    // Writes the flags and the numbers that differ; marks the project modified. Nothing is
    // written while a number is out of range.
    bool apply();

    int auto_enum = 0;
    int auto_num = 0;
    int start_on_par = 0;
    int tab_width = 0;
    int verb_indent = 0;
};
