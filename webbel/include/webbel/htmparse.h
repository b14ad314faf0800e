// Working state of the style-definition parser htm_parse (grammar in htm_l.y): the
// definition that the grammar's actions fill.
#pragma once

#include "baslen/parse.h"
#include "webbel/htmsd.h"

class htm_parse_base : public gParseBase {
public:
    htm_parse_base() = default;
    ~htm_parse_base() override = default;

    void reset() override;

    gHtmSD& result() { return result_; }

protected:
    // Takes over the element; null is ignored.
    void append(gHtmSDE* e);
    void invalid_element();

    gHtmSD result_;
};
