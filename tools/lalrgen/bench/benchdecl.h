// Scanner and parser base of the benchmark: tokens come from a prepared array, so the
// figure is the parser's own.
#pragma once

#include <cstdint>
#include <vector>

#include "baslen/parse.h"

class bdecl_scan : public gScanBase {
public:
    explicit bdecl_scan(int /*buffer size*/) {}
    int lex() override { return next < end ? *next++ : 0; }
    int input() override { return EOF; }
    void unput(char) override {}
    char* text() override { return empty_; }

    void feed(const std::vector<int>& tokens) {
        next = tokens.data();
        end = tokens.data() + tokens.size();
    }

private:
    const int* next = nullptr;
    const int* end = nullptr;
    char empty_[1] = {0};
};

class bdecl_parse_base : public gParseBase {
public:
    long declarations = 0;
    long functions = 0;
    long declarators = 0;
};
