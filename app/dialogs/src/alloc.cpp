/*
 * Holds the allocation settings of the project map "ana"/"alloc": the order and ranks of eight
 * comment placements, four option values, and the kinds of code element as a bit mask with three
 * flags. Each class loads in its constructor, is edited in memory and writes back in apply(),
 * which marks the project modified only when a stored value changed. The placement order itself
 * lives in loc_type_order(), one static list shared by all cAllocPlacements objects, and
 * sort_placements brings it and the positions into step.
 */
#include "dialogs/alloc.h"

#include <algorithm>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "dialogs/commonchk.h"
#include "project/defaults.h"
#include "project/shell.h"

namespace {

const char* const loc_texts[] = {
    "Comment immediately BEFORE code element",
    "Comment immediately AFTER code element",
    "Unnamed text unit BEFORE code element",
    "Unnamed text unit AFTER code element",
    "Named text unit BEFORE code element",
    "Named text unit AFTER code element",
    "Text unit with fully qualified name in different file",
    "Text unit with fully qualified name in different folder",
};

cMapObj& alloc_map() { return project_map("ana").submap("alloc"); }

// Entry i of a stored vector as an integer.
bool entry(const cRef<cObj>& vec, int i, int& out) {
    // A missing vector or a value that is no container counts as having no entries, which ends the
    // constructor's reading loop.
    if (!vec || !vec->is_container())
        return false;
    return read_int_setting(*vec / i, out);
}

cRef<cObj> int_vector(const std::vector<int>& values) {
    cRef<cObj> v(new cVectorObj());
    for (std::size_t i = 0; i < values.size(); ++i)
        (*v)[static_cast<int>(i)] = cat::make_valobj(values[i]);
    return v;
}

// Replaces the stored vector's content when it differs; true when it did.
bool write_vector(const char* key, const std::vector<int>& values) {
    cRef<cObj> fresh = int_vector(values);
    cRef<cObj> stored = alloc_map() / key;
    if (!cat::is_void(stored) && stored->equal(*fresh))
        return false;
    // An existing vector is refilled in place and told that it changed; a new one is put under the
    // key only when none is stored or the assignment is refused.
    if (cat::is_void(stored) || !stored->assign(*fresh))
        alloc_map()[key] = fresh;
    else
        stored->changed();
    return true;
}

int read_int(const char* key) {
    int v = 0;
    read_int_setting(alloc_map() / key, v);
    return v;
}

// Entry i is the mask bit of box[i], so this order has to match the ac_ indexes up to ac_member.
const int gen_bits[] = {gen_class, gen_function, gen_method, gen_event, gen_property,
                        gen_type,  gen_var,      gen_unit,   gen_member};

}  // namespace

std::vector<int>& loc_type_order() {
    static std::vector<int> order = {1, 2, 3, 4, 5, 6, 7, 8};
    return order;
}

// Assigns into the same vector, so references obtained from loc_type_order() earlier remain valid.
void reset_loc_type_order() { loc_type_order() = {1, 2, 3, 4, 5, 6, 7, 8}; }

std::string choice_text(int key) { return key >= 1 && key <= 8 ? loc_texts[key - 1] : ""; }

// Position i comes from entry i of "order", and its rank from the same entry of "prio". Reading
// stops at the first unreadable entry; placements still without a position then take the next free
// ones in list order. With the list at 1 to 8 and a stored order of 3, 1, placement 3 gets
// position 0, 1 gets 1, and 2, 4, 5, 6, 7, 8 get 2 to 7.
cAllocPlacements::cAllocPlacements() {
    pos_.fill(-1);
    rank_.fill(0);
    cRef<cObj> order = alloc_map() / "order";
    cRef<cObj> prio = alloc_map() / "prio";
    int i = 0;
    for (int p = 0; i < 8 && entry(order, i, p); ++i) {
        if (!valid(p))
            continue;
        pos_[p] = i;
        int r = 0;
        if (entry(prio, i, r))
            rank_[p] = r;
    }
    if (i < 8)
        for (int p : loc_type_order())
            if (valid(p) && (pos_[p] < 0 || pos_[p] > 7))
                pos_[p] = i++;
}

// Higher ranks come first, and equal ranks keep their previous positions. The comparison reads
// those positions, so renumbering has to wait until the sort is done.
void cAllocPlacements::sort_placements() {
    std::vector<int>& order = loc_type_order();
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        if (rank(a) != rank(b))
            return rank(a) > rank(b);
        return position(a) < position(b);
    });
    int i = 0;
    for (int p : order)
        if (valid(p))
            pos_[p] = i++;
}

std::string cAllocPlacements::rank_text(int key) const {
    if (!valid(key))
        return "??";
    return rank_[key] == 0 ? "Don't consider" : std::to_string(rank_[key]);
}

// Answers 0 when no placement holds the position, which is free as a marker because keys start at
// 1.
int cAllocPlacements::placement_at(int position) const {
    if (position < 0 || position > 7)
        return 0;
    for (int p = 1; p <= 8; ++p)
        if (pos_[p] == position)
            return p;
    return 0;
}

void cAllocPlacements::success() {
    sort_placements();
    modified = true;
}

bool cAllocPlacements::move_in_rank(int p, bool up) {
    if (!valid(p) || pos_[p] < 0 || pos_[p] > 7)
        return false;
    if ((up && pos_[p] == 0) || (!up && pos_[p] == 7))
        return false;
    // Only a neighbour of equal rank may be swapped, since the sort in success() would undo a swap
    // across ranks.
    const int neighbour = placement_at(pos_[p] + (up ? -1 : 1));
    if (neighbour == 0 || rank_[neighbour] != rank_[p])
        return false;
    std::swap(pos_[p], pos_[neighbour]);
    success();
    return true;
}

// Ranks stay within 0 to 8. In a sorted list a raised placement lands behind those already at its
// new rank, and a lowered one ahead of them, because ties go by the old position.
bool cAllocPlacements::change_rank(int p, bool up) {
    if (!valid(p))
        return false;
    if (up) {
        if (rank_[p] >= 8)
            return false;
        ++rank_[p];
    } else {
        if (rank_[p] <= 0)
            return false;
        --rank_[p];
    }
    success();
    return true;
}

// Both vectors are filled in one pass, so entry i of "prio" remains the rank of entry i of
// "order", as the constructor expects.
void cAllocPlacements::apply() {
    std::vector<int> order, ranks;
    for (int p : loc_type_order())
        if (valid(p)) {
            order.push_back(p);
            ranks.push_back(rank_[p]);
        }
    bool changed = write_vector("order", order);
    // Using |= makes the second write happen even when the first has already reported a change; a
    // short-circuiting || would skip it.
    changed |= write_vector("prio", ranks);
    if (changed)
        set_project_modified();
}

cAllocOptions::cAllocOptions()
    : miss_warn(read_int("miss_warn")),
      miss_output(read_int("miss_output")),
      diffattr_err(read_int("diffattr_err")),
      diffattr_code(read_int("diffattr_code")) {}

void cAllocOptions::apply() {
    cMapObj& m = alloc_map();
    bool changed = write_int_setting(m, "miss_warn", miss_warn);
    changed |= write_int_setting(m, "miss_output", miss_output);
    changed |= write_int_setting(m, "diffattr_err", diffattr_err);
    changed |= write_int_setting(m, "diffattr_code", diffattr_code);
    if (changed)
        set_project_modified();
}

cAllocCode::cAllocCode() {
    const int mask = read_int("gen_unit");
    for (int i = 0; i <= ac_member; ++i)
        box[i] = (mask & gen_bits[i]) != 0;
    box[ac_private] = read_int("gen_private");
    box[ac_static] = read_int("gen_static");
    box[ac_extern] = read_int("gen_extern");
}

void cAllocCode::apply() {
    // The mask is rebuilt from the boxes alone, so a stored bit outside gen_bits is not carried
    // over.
    int mask = 0;
    for (int i = 0; i <= ac_member; ++i)
        if (box[i])
            mask |= gen_bits[i];
    cMapObj& m = alloc_map();
    bool changed = write_int_setting(m, "gen_unit", mask);
    changed |= write_flag_setting(m, "gen_private", box[ac_private] != 0);
    changed |= write_flag_setting(m, "gen_static", box[ac_static] != 0);
    changed |= write_flag_setting(m, "gen_extern", box[ac_extern] != 0);
    if (changed)
        set_project_modified();
}

bool cAllocCode::private_enabled() const {
    return box[ac_method] || box[ac_member] || box[ac_event] || box[ac_property];
}
bool cAllocCode::static_enabled() const { return box[ac_function] || box[ac_var]; }
bool cAllocCode::extern_enabled() const { return box[ac_var] != 0; }
