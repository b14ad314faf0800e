// The association settings (ana/alloc) as the three pages of the association sheet edit
// them: the search order and ranks of the eight placements, the options for units without
// code and differing attributes, and the unit types that get generated text units.
#pragma once

#include <array>
#include <string>
#include <vector>

// The placements of a comment relative to a code element, keys 1 to 8, in the order the
// choice list is walked now; the Algorithm page sorts it, and the order stays for the rest
// of the process.
std::vector<int>& loc_type_order();
void reset_loc_type_order();
// The text of a placement; "" for a key outside 1 to 8.
std::string choice_text(int key);

// The Algorithm page.
class cAllocPlacements {
public:
    // Reads order and prio; placements they leave out follow in the choice order, rank 0.
    cAllocPlacements();

    // Sorts the choices by rank (higher first), then position, and renumbers the positions.
    void sort_placements();
    // The placements as the lists show them.
    const std::vector<int>& shown() const { return loc_type_order(); }
    // "Don't consider" for rank 0, else the rank; "??" for a key outside 1 to 8.
    std::string rank_text(int key) const;
    int position(int p) const { return valid(p) ? pos_[p] : -1; }
    int rank(int p) const { return valid(p) ? rank_[p] : 0; }
    // The placement at a position; 0 when none.
    int placement_at(int position) const;

    // The buttons; a success sorts again and marks the page modified.
    bool move_in_rank(int p, bool up);
    bool change_rank(int p, bool up);
    bool modified = false;

    // Writes order and prio when they differ from the stored ones.
    void apply();

private:
    static bool valid(int p) { return p >= 1 && p <= 8; }
    void success();

    std::array<int, 9> pos_{};
    std::array<int, 9> rank_{};
};

// The Options page.
struct cAllocOptions {
    cAllocOptions();
    void apply();

    int miss_warn = 0;
    int miss_output = 0;
    int diffattr_err = 0;
    int diffattr_code = 0;
};

// The Code without Text page: the check boxes in this order.
enum AllocCodeBox {
    ac_class, ac_function, ac_method, ac_event, ac_property, ac_type, ac_var, ac_unit,
    ac_member, ac_private, ac_static, ac_extern, ac_count
};

struct cAllocCode {
    cAllocCode();
    void apply();
    // The enable states of "also for privates", "... statics", "... extern declarations".
    bool private_enabled() const;
    bool static_enabled() const;
    bool extern_enabled() const;

    std::array<int, ac_count> box{};
};
