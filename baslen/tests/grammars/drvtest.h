// Scanner and parser base of the driver's test grammars: tokens come from a list.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "baslen/gstring.h"
#include "baslen/parse.h"

struct drv_token {
    int token;
    std::string text;
};

class drv_scan : public gScanBase {
public:
    explicit drv_scan(int /*buffer size*/) {}

    int lex() override {
        ++calls;
        if (next >= tokens.size()) {
            text_.clear();
            return 0;
        }
        const drv_token& t = tokens[next++];
        text_ = t.text;
        if (on_token)
            on_token(t);
        return t.token;
    }
    int input() override { return EOF; }
    void unput(char) override {}
    char* text() override { return text_.data(); }

    std::vector<drv_token> tokens;
    size_t next = 0;
    int calls = 0;
    // Puts the value of a token into the grammar's token word.
    std::function<void(const drv_token&)> on_token;

private:
    std::string text_;
};

class drv_parse_base : public gParseBase {
public:
    void reset() override {
        gParseBase::reset();
        notes.clear();
    }
    // Can also drop the token it reports.
    void error(Msg::type t, const gMessage& msg, const gString& detail) const override {
        gParseBase::error(t, msg, detail);
        if (drop_on_error)
            const_cast<drv_parse_base*>(this)->clearin();
    }
    void note(const std::string& s) { notes += (notes.empty() ? "" : " ") + s; }

    std::string notes;
    bool drop_on_error = false;
};
