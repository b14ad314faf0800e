#include "removals.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <atomic>
#include <mutex>
#include <thread>

#include "baslen/msg.h"
#include "baslen/progress.h"
#include "baslen/qapp.h"
#include "project/runsetup.h"

namespace {

// What a run replaced, waiting in the folder of what is to be removed: removed one removal
// after another on a thread of their own, while the program goes on. Each keeps its folder
// open, and so locked, until it ends: a run of this process shares that lock, another
// process waits for it.
struct Removal {
    std::shared_ptr<platform::OutputDir> dir;
    std::string folder;
    std::string what;  // "the earlier HTML manual"
};

struct Removals {
    std::mutex lock;
    std::deque<Removal> queue;
    std::shared_ptr<platform::OutputDir> working;  // the folder of the one under way
    std::thread thread;
    bool running = false;
    std::atomic<bool> stop{false};

    // A program that ends without joining stops the removal: the next run removes the rest.
    ~Removals() {
        stop = true;
        if (thread.joinable())
            thread.join();
    }
};

Removals& removals() {
    static Removals r;
    return r;
}

bool runs_active() { return Qapp::ana_active || Qapp::output_active; }

void remove_one(const Removal& r) {
    // A few texts a second at most, and none while a run shows its own.
    using clock = std::chrono::steady_clock;
    clock::time_point shown;
    gString told;  // the count last shown
    platform::ClearOptions options;
    options.progress = [&](unsigned long removed) {
        const clock::time_point now = clock::now();
        if (now - shown < std::chrono::milliseconds(100) || runs_active())
            return;
        shown = now;
        told = gString(removing_status(r.what, removed));
        Baslen::SetStatus(told, false);
    };
    options.stop = [] { return removals().stop.load(); };
    platform::ClearStop why;
    if (!r.dir->remove_gone(why, options) && why.why != platform::ClearStop::Why::stopped)
        Msg::log(Msg::warning,
                 gMessage("Folder '" + r.folder + "/" + platform::earlier_gone_name +
                          "' holds " + r.what + ", which could not all be removed (" +
                          std::string(why.entry.empty() ? "" : "'" + r.folder + "/" +
                                                                   why.entry + "': ") +
                          std::strerror(why.error ? why.error : EIO) + "): "),
                 "the next run in the folder removes the rest.");
    // The bar shows again what it showed before the count, unless anything else has been
    // shown since (a run's own text, its failure): checked and restored in one step.
    if (!told.empty())
        Baslen::RestoreStatus(told);
}

void run_removals() {
    for (;;) {
        Removal next;
        {
            std::lock_guard<std::mutex> guard(removals().lock);
            removals().working.reset();
            if (removals().queue.empty() || removals().stop) {
                removals().queue.clear();
                removals().running = false;
                return;
            }
            next = std::move(removals().queue.front());
            removals().queue.pop_front();
            removals().working = next.dir;
        }
        remove_one(next);
    }
}

}  // namespace

void remove_replaced(const std::shared_ptr<platform::OutputDir>& dir, const std::string& folder,
                     const std::string& what, bool in_turn) {
    if (!in_turn) {
        platform::ClearStop why;
        (void)dir->remove_gone(why);
        return;
    }
    std::thread ended;
    {
        std::lock_guard<std::mutex> guard(removals().lock);
        removals().queue.push_back({dir, folder, what});
        if (removals().running)
            return;
        removals().running = true;
        ended = std::move(removals().thread);
        removals().thread = std::thread(run_removals);
    }
    // One that had run out of work: it has returned, or is about to.
    if (ended.joinable())
        ended.join();
}

std::shared_ptr<platform::OutputDir> removal_holding(const platform::OutputDir& dir) {
    std::lock_guard<std::mutex> guard(removals().lock);
    if (removals().working && dir.same_as(*removals().working))
        return removals().working;
    for (const Removal& r : removals().queue)
        if (dir.same_as(*r.dir))
            return r.dir;
    return nullptr;
}

void join_removals(bool stop) {
    std::thread thread;
    {
        std::lock_guard<std::mutex> guard(removals().lock);
        if (stop)
            removals().stop = true;
        thread = std::move(removals().thread);
    }
    if (thread.joinable())
        thread.join();
    std::lock_guard<std::mutex> guard(removals().lock);
    removals().stop = false;
}

std::string removing_status(const std::string& what, unsigned long removed) {
    return "Removing " + what + "... " + std::to_string(removed) +
           (removed == 1 ? " entry removed" : " entries removed");
}
