// A unit made from a structured comment that stands on its own: head, link lines, body.
#pragma once

#include "ana/docunit.h"

class gTextUnit : public gDocUnit {
public:
    using gDocUnit::gDocUnit;
    gTextUnit(const gTextUnit& other) = default;
    ~gTextUnit() override = default;

    // A break request throws gExcUserBreak before anything is written.
    void write_atx(std::ostream& os) override;
    cRef<gDocUnit> clone() const override;
    void write_unit_head(std::ostream& os) override;
};
