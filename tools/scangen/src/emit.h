// Writes the generated header and source of one scanner.
#pragma once

#include "rulefile.h"
#include "tables.h"

#include <string>

namespace scangen {

struct Output {
    std::string header;
    std::string source;
};

// rule_path and the two output paths are what #line and #include name.
Output emit(const RuleSet& rules, const Tables& tables, const std::string& name,
            const std::string& rule_path, const std::string& header_name,
            const std::string& source_path);

}  // namespace scangen
