// The documentation title of the project (atc_title) as the title dialog edits it.
#pragma once

#include <string>

// The field's first text: atc_title as text; empty when absent, nil or not convertible (the
// default title is not shown).
std::string read_title();
// Stores a title that differs from the current documentation title and marks the project
// modified; true when it stored.
bool apply_title(const std::string& title);
