// Shared by the tests of the configuration dialogs: a fresh default project for each test and
// the message boxes recorded and answered from a queue.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "ana/qlattr.h"
#include "baslen/qapp.h"
#include "core/cattr.h"
#include "core/citer.h"
#include "core/cmap.h"
#include "core/cvop.h"
#include "cwin/modal.h"
#include "project/projfile.h"
#include "project/shell.h"
#include "testsupport.h"

namespace cfgtest {

class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        set_program_folder("/opt/quillory");
        Qapp::options.clear();
        Qapp::options_ini.clear();
        Qapp::ana_active = false;
        Qapp::output_active = false;
        load_project(nullptr);
        clear_project_modified();
        gQLAttributes.reset();
    }
    void TearDown() override {
        Qapp::options.clear();
        Qapp::options_ini.clear();
        Qapp::ana_active = false;
        Qapp::output_active = false;
        gQLAttributes.reset();
    }

    // The texts of the message boxes shown so far.
    std::vector<std::string> boxes() const {
        std::vector<std::string> out;
        for (const cwin::cModalShown& s : answers.shown())
            out.push_back(s.text);
        return out;
    }
    unsigned box_type(std::size_t i) const { return answers.shown().at(i).type; }

    cwin::cModalAnswers answers;
    testsupport::TempDir dir;
};

// A tree on one line: maps {k=v; ...}, vectors [a, b], texts quoted, other values as the
// attribute text writes them; "-" for a missing value.
inline std::string line(const cRef<cObj>& obj) {
    if (cat::is_void(obj))
        return "-";
    if (obj->is_map() || obj->is_vector()) {
        const bool vec = obj->is_vector();
        std::string out = vec ? "[" : "{";
        bool first = true;
        for (cIterObj it = obj->begin(); it.valid(); ++it) {
            out += first ? "" : vec ? ", " : "; ";
            first = false;
            if (!vec)
                out += cat::as_string(it.key()) + "=";
            out += line(it.valref());
        }
        return out + (vec ? "]" : "}");
    }
    if (const std::string* s = cat::value_of<std::string>(obj))
        return "\"" + *s + "\"";
    return cat::as_text(obj);
}

// The value at a path of keys below root ("a/b/c"); null when one is missing.
inline cRef<cObj> at(const cObj& root, const std::string& path) {
    cRef<cObj> r = root / path.substr(0, path.find('/'));
    std::size_t pos = path.find('/');
    while (pos != std::string::npos && !cat::is_void(r)) {
        const std::size_t next = path.find('/', pos + 1);
        r = *r / path.substr(pos + 1, next == std::string::npos ? next : next - pos - 1);
        pos = next;
    }
    return r;
}

// The value at a path below root on one line; "-" when missing.
inline std::string val(const cObj& root, const std::string& path) { return line(at(root, path)); }
inline bool absent(const cObj& root, const std::string& path) {
    return cat::is_void(at(root, path));
}
inline std::string setting(const std::string& path) { return val(Qapp::options, path); }

}  // namespace cfgtest
