// Shared by the project tests: a settings tree as lines of text, and a fixture that puts the
// process-wide project state back to a known start and records message boxes.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "baslen/gstrlist.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "project/projfile.h"
#include "project/shell.h"
#include "testsupport.h"

namespace projtest {

// Standard error collected while it lives.
class CerrCapture {
public:
    CerrCapture() : old_(std::cerr.rdbuf(text_.rdbuf())) {}
    ~CerrCapture() { std::cerr.rdbuf(old_); }
    std::string str() const { return text_.str(); }

private:
    std::ostringstream text_;
    std::streambuf* old_;
};

// One line per leaf, "path: type value", in map order; empty containers are leaves.
inline void dump_tree(const cRef<cObj>& obj, const std::string& path, std::string& out) {
    const std::string head = path + ": ";
    if (!obj) {
        out += head + "null\n";
    } else if (obj->is_map() || obj->is_vector()) {
        if (static_cast<const cMapObj&>(*obj).size() == 0) {
            out += head + (obj->is_vector() ? "vector []\n" : "map {}\n");
            return;
        }
        for (cIterObj it = obj->begin(); it.valid(); ++it)
            dump_tree(it.valref(), (path.empty() ? "" : path + "/") + cat::as_string(it.key()),
                      out);
    } else if (const std::string* s = cat::value_of<std::string>(obj)) {
        out += head + "text \"" + *s + "\"\n";
    } else if (const int* i = cat::value_of<int>(obj)) {
        out += head + "int " + std::to_string(*i) + "\n";
    } else if (const bool* b = cat::value_of<bool>(obj)) {
        out += head + "flag " + (*b ? "true" : "false") + "\n";
    } else if (const gStrList* l = cat::value_of<gStrList>(obj)) {
        std::string items;
        for (const cRef<gString>& e : *l)
            items += std::string(items.empty() ? "" : ", ") + "\"" + (e ? *e : gString()) + "\"";
        out += head + "textlist [" + items + "]\n";
    } else {
        out += head + obj->type().name() + " " + cat::as_text(obj) + "\n";
    }
}

inline std::string dump(const cRef<cObj>& obj) {
    std::string out;
    dump_tree(obj, "", out);
    return out;
}

// The lines of a data file without comment lines.
inline std::string golden(const std::string& name) {
    std::string text = testsupport::read_file(std::string(QL_TEST_DATA) + "/" + name);
    std::string out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        end = end == std::string::npos ? text.size() : end + 1;
        if (text[pos] != '#')
            out += text.substr(pos, end - pos);
        pos = end;
    }
    return out;
}

// Compares text with a data file; with QL_UPDATE_GOLDEN set, rewrites the file for review.
inline void expect_golden_file(const std::string& text, const std::string& name) {
    const std::string path = std::string(QL_TEST_DATA) + "/" + name;
    if (std::getenv("QL_UPDATE_GOLDEN")) {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, testsupport::read_file(path)) << name;
}

struct Box {
    std::string text;
    shell::Buttons buttons;
    shell::Icon icon;
};

// A known program folder, empty settings trees, no recorded project, and message boxes
// recorded and answered from `answers` (OK, or No, when it runs out).
class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_program_folder("/opt/quillory");
        Qapp::options.clear();
        Qapp::options_ini.clear();
        Qapp::ana_success = false;
        Qapp::user_break = false;
        load_project(nullptr);
        clear_project_modified();
        shell::set_message_box_handler(
            [this](const std::string& text, shell::Buttons buttons, shell::Icon icon) {
                boxes.push_back({text, buttons, icon});
                if (!answers.empty()) {
                    shell::Answer a = answers.front();
                    answers.erase(answers.begin());
                    return a;
                }
                return buttons == shell::Buttons::ok ? shell::Answer::ok : shell::Answer::no;
            });
    }
    void TearDown() override {
        shell::set_message_box_handler(nullptr);
        set_input_spec_handlers(nullptr, nullptr);
        Qapp::options.clear();
        Qapp::options_ini.clear();
    }

    std::vector<Box> boxes;
    std::vector<shell::Answer> answers;
    testsupport::TempDir dir;
};

}  // namespace projtest
