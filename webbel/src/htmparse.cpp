/*
 * Collects the elements of one parse in result_, skipping null ones, and reports invalid elements
 * as errors.
 */
#include "webbel/htmparse.h"

#include "webbel/htmmsg.h"

void htm_parse_base::reset() {
    gParseBase::reset();
    result_.clear();
}

void htm_parse_base::append(gHtmSDE* e) {
    if (e)
        result_.push_back(cRef<gHtmSDE>(e));
}

void htm_parse_base::invalid_element() {
    error(Msg::error, Htm::msg_invalid_element, gString());
}
