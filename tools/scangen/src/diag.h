// Errors of the scanner generator: every one names the rule-file line it comes from.
#pragma once

#include <stdexcept>
#include <string>

namespace scangen {

class RuleError : public std::runtime_error {
public:
    RuleError(int line, const std::string& message)
        : std::runtime_error(message), line_(line) {}
    int line() const { return line_; }

private:
    int line_;
};

}  // namespace scangen
