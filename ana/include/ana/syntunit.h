// A unit that documents one code element, laid out by the unit template that the section
// template chooses for its unit type.
#pragma once

#include "ana/docunit.h"

class gSyntUnit : public gDocUnit {
public:
    gSyntUnit(const gStrList& parts, const gString& sep, const gSrcFile& file, int line);
    gSyntUnit(const gSyntUnit& other) = default;
    ~gSyntUnit() override = default;

    // A break request throws gExcUserBreak before anything is written.
    void write_atx(std::ostream& os) override;
    cRef<gDocUnit> clone() const override;
    void check_missing() override;
    void prepare(gOutContext& context) override;

    // An earlier headline is replaced, with a note in the log.
    void set_headline(const gStrList& lines);
    void set_hierarchy(int up, int down) {
        hier_up = up;
        hier_down = down;
    }

    gStrList headline;
    // The unit template that prepare chose; empty before.
    const std::string& template_name() const;
    // The template's headline setting, which the unit is written with in place of an empty
    // headline; null when the headline is the unit's own.
    const cRef<cObj>& template_headline() const;

private:
    gString warned_name() const;

    // The template's name and headline setting: the placed units of a kind share one, as
    // a large project has many thousands of them.
    struct Template : cShared {
        std::string name;
        cRef<cObj> headline;
    };
    static cRef<Template> shared_template(const std::string& name, const cRef<cObj>& headline);
    cRef<Template> template_;

public:
    // -2 not set, -1 all levels, 0 none, n levels.
    int hier_up = -2;
    int hier_down = -2;
    // The headline is the unit's own (set_headline), not its template's. Last, in the room
    // the counts leave: every placed copy holds one.
    bool own_headline = false;
};
