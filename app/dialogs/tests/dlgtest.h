// Shared by the dialog tests: a fresh default project, no recorded project file, message
// boxes answered from a queue, and a settings tree as lines of text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "project/projfile.h"
#include "project/shell.h"
#include "testsupport.h"

namespace dlgtest {

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_program_folder("/opt/quillory");
        Qapp::options_ini.clear();
        Qapp::ana_active = false;
        Qapp::output_active = false;
        load_project(nullptr);
        clear_project_modified();
    }
    void TearDown() override {
        Qapp::options.clear();
        Qapp::options_ini.clear();
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> out;
        for (const cwin::cModalShown& s : boxes.shown())
            out.push_back(s.text);
        return out;
    }

    cwin::cModalAnswers boxes;
    testsupport::TempDir dir;
};

inline int int_at(const cRef<cObj>& holder, const char* key) {
    int v = -999;
    if (holder)
        cat::convert_value<int>(*holder / key, v);
    return v;
}

}  // namespace dlgtest
