// A unit made from a structured comment that stands on its own: head, link lines, body.
#pragma once

#include "ana/docunit.h"
#include "baslen/qapp.h"
#include "baslen/srcfile.h"

// Process-wide: every free text unit takes the next number.
extern gCounter g_unit_counter;

class gTextUnit : public gDocUnit {
public:
    using gDocUnit::gDocUnit;
    // A free text unit of the comment language; an empty name leaves it unnamed.
    gTextUnit(const gString& name, const gSrcFile& file, int line);
    gTextUnit(const gTextUnit& other) = default;
    ~gTextUnit() override = default;

    // A break request throws gExcUserBreak before anything is written.
    void write_atx(std::ostream& os) override;
    cRef<gDocUnit> clone() const override;
    void write_unit_head(std::ostream& os) override;

    int unit_number = 0;
};
