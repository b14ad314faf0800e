// Helpers of the window framework's tests.
#pragma once

#include <iostream>
#include <sstream>
#include <initializer_list>
#include <string>
#include <vector>

#include "cwin/handler.h"
#include "cwin/menu.h"
#include "cwin/menuhandler.h"
#include "cwin/toolbar.h"

namespace cwintest {

// Collects what a standard stream gets while it lives.
class StreamCapture {
public:
    explicit StreamCapture(std::ostream& os) : os_(os), old_(os.rdbuf(buf_.rdbuf())) {}
    ~StreamCapture() { os_.rdbuf(old_); }
    StreamCapture(const StreamCapture&) = delete;
    StreamCapture& operator=(const StreamCapture&) = delete;
    std::string text() const { return buf_.str(); }
    void clear() { buf_.str(""); }

private:
    std::ostream& os_;
    std::ostringstream buf_;
    std::streambuf* old_;
};

// A chain head with a menu and accelerators, as a frame has them, without any window.
class MenuList : public cHandlerList, public cMenuOwner {
public:
    // The handlers go while their menu still exists.
    ~MenuList() override { erase(); }
    cwMenu* GetTheMenu() override { return &menu; }
    cAccelTable& accel_table() override { return accel; }
    // "Ctrl+Shift+F=50000" per accelerator, joined by ' '.
    std::string accels() const {
        std::string out;
        for (const cAccel& a : accel) {
            if (!out.empty())
                out += ' ';
            out += std::string(a.ctrl ? "Ctrl+" : "") + (a.shift ? "Shift+" : "") +
                   (a.alt ? "Alt+" : "") + char(a.key) + "=" + std::to_string(a.id);
        }
        return out;
    }
    cwMenu menu;
    cAccelTable accel;
};

// Tool-bar buttons: an id, or 0 for a separator.
inline std::vector<cToolButton> buttons(std::initializer_list<int> ids) {
    std::vector<cToolButton> out;
    for (int id : ids) {
        cToolButton b;
        b.id = id;
        b.separator = id == 0;
        out.push_back(b);
    }
    return out;
}

// A handler that counts its commands and keeps the parameters it ran with.
class Probe : public cMenuHandlerBase {
public:
    int OnCommand() override {
        ++runs;
        ran_with = params_;
        return 1;
    }
    int OnUpdateCommand() override { return update; }
    int runs = 0;
    int update = 1;
    std::string ran_with;
};

}  // namespace cwintest
