// Menu files (.mnu): each line makes a menu entry and its handler.
#include <QApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <sstream>

#include "cwin/handler.h"
#include "cwin/menu.h"
#include "cwin/menufile.h"
#include "cwin/menuhandler.h"
#include "fuzzsupport.h"

namespace {

class MenuList : public cHandlerList, public cMenuOwner {
public:
    ~MenuList() override { erase(); }
    cwMenu* GetTheMenu() override { return &menu; }
    cAccelTable& accel_table() override { return accel; }
    cwMenu menu;
    cAccelTable accel;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = fuzz::write_input(data, size, "in.mnu");
    // The reader reports bad lines on the standard error stream.
    std::ostringstream sink;
    std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
    cMenuHandlerBase::reset_command_ids();
    {
        MenuList list;
        CreateMenuFromFile(&list, path.c_str());
    }
    std::cerr.rdbuf(old);
    return 0;
}
