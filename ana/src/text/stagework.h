// What the association stages share: the walk over a per-file table with the break test,
// and the progress line of a stage.
#pragma once

#include <string>

#include "ana/dbtables.h"
#include "baslen/gexception.h"
#include "baslen/gmessage.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"

namespace stagework {

// Ends the stage with gExcUserBreak when the user asked for a break.
inline void check_break() {
    if (Qapp::user_break)
        throw gExcUserBreak();
}

// Calls f with every object of a per-file line table, files in table order and lines in
// ascending order, after the break test for each.
template <class T, class F>
void for_each_object(gFileObjTable<T>& table, F f) {
    for (auto file = table.begin(); file != table.end(); ++file) {
        if (!file->value)
            continue;
        for (const auto& [line, object] : *file->value) {
            check_break();
            f(object);
        }
    }
}

// The share of a stage's work items done, shown after the stage's status text.
class Progress {
public:
    Progress(const gMessage& status, long total) : status_(status), total_(total) {}

    void add_work(long items) { total_ += items; }
    // One item more done: "<status text> <done * 100 / total>%" in the status bar.
    void step() {
        ++done_;
        Baslen::SetStatus(gString(std::string(status_.text) + " " +
                                  std::to_string(done_ * 100 / total_) + "%"),
                          true);
    }

private:
    const gMessage& status_;
    long total_;
    long done_ = 0;
};

}  // namespace stagework
