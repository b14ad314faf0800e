// Working state of the C/C++ declaration parser cpp_parse, whose grammar is cpp_l.y.
#pragma once

#include "qlparsebase.h"

class cpp_parse_base : public gQLParseBase {
public:
    void reset() override;
};
