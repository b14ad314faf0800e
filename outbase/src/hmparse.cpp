/*
 * Enters help map names into the bound tables; a bad definition gets id -1 and uses no number.
 */
#include "outbase/hmparse.h"

void hm_parse_base::define(const gString& name, int number, const gString& url) {
    if (help_ids_)
        help_ids_->insert(name, gHmDest{number, url});
    if (used_)
        used_->insert(number);
}

void hm_parse_base::bad_definition(const gString& name) {
    if (help_ids_)
        help_ids_->insert(name, gHmDest{-1, gString()});
}
