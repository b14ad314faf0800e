#include "cpp_parse_base.h"

void cpp_parse_base::reset() { gQLParseBase::reset(); }
