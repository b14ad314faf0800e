// Every function platform/ exports is named here with what it does with a path it is given:
// it walks the path (through the held folder, or one part at a time by walk_path), it works
// on a descriptor it is given, it handles a path as text only, it takes none, or it stands
// on the short list of those that reach a file by name, each with its reason. A new export
// fails here until it is placed, so that none reaches a file by name unseen.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>

namespace {

enum class Path {
    walked,      // reached through the held folder or by the walk, never by name
    descriptor,  // a name in a folder opened earlier, or an object that holds one
    text,        // a path as text: nothing is reached by it
    none,        // takes no path
    by_name,     // reaches its path by name: the reason is in by_name_reasons
};

const std::map<std::string, const char*> by_name_reasons = {
    {"platform::spawn", "runs a program found on PATH: running it is the job"},
    {"platform::run_process", "runs a program found on PATH: running it is the job"},
    {"platform::on_path", "looks a program up on PATH, as running it does"},
    {"platform::dynlib_open",
     "the loader maps the program's own modules by name (their own dependencies are found "
     "beside them): only an absolute name in program_dir or its modules folder, every folder "
     "on the way guarded so that the name cannot change after (dynlib_test)"},
    {"platform::dynlib_is_loaded", "asks the loader by the name dynlib_open gave it"},
    {"platform::program_dir", "reads /proc/self/exe, which the kernel resolves"},
    {"platform::module_dir_of", "resolves the name the loader gives a loaded module"},
    {"platform::inner::walked_start",
     "asks the kernel (stat) whether the path of a folder a plain walk holds still leads to "
     "it; what it hands on is the held folder, never one reached by the name"},
};

const std::map<std::string, Path> exports = {
    // Reach a path through the held folder or by the walk.
    {"platform::access_at", Path::walked},
    {"platform::chmod_at", Path::walked},
    {"platform::make_folder", Path::walked},
    {"platform::remove_folder", Path::walked},
    {"platform::open_folder", Path::walked},
    {"platform::open_file_write", Path::walked},
    {"platform::real_path", Path::walked},
    {"platform::open_at", Path::walked},
    {"platform::stat_at", Path::walked},
    {"platform::lstat_at", Path::walked},
    {"platform::make_folders", Path::walked},
    {"platform::walk_path", Path::walked},
    {"platform::walk_parts", Path::walked},
    {"platform::inner::held_folder_of", Path::walked},
    {"platform::open_guarded_folder", Path::walked},
    {"platform::check_temp_folder", Path::walked},
    {"platform::open_regular", Path::walked},
    {"platform::open_regular_read", Path::walked},
    {"platform::open_text_read", Path::walked},
    {"platform::read_regular_file", Path::walked},
    {"platform::read_settings", Path::walked},
    {"platform::write_settings", Path::walked},
    {"platform::make_settings_folders", Path::walked},
    {"platform::replace_file", Path::walked},
    {"platform::open_replacing_link", Path::walked},
    {"platform::private_temp_folder", Path::walked},
    {"platform::make_private_temp", Path::walked},
    {"platform::remove_dead_temps", Path::walked},
    {"platform::temp_folder_refusal", Path::walked},
    {"platform::remove_temp_file", Path::walked},
    {"platform::open_unnamed_temp", Path::walked},
    {"platform::FolderAt::open", Path::walked},
    {"platform::FileWriter::begin", Path::walked},
    {"platform::FileWriter::open", Path::walked},
    {"platform::OutputDir::open_from", Path::walked},
    // A name in an opened folder, or what an object opened before.
    {"platform::open_beneath", Path::descriptor},
    {"platform::inner::beneath", Path::descriptor},
    {"platform::inner::folder_place", Path::descriptor},
    {"platform::inner::folder_names", Path::descriptor},
    {"platform::inner::is_regular_own", Path::descriptor},
    {"platform::inner::valid_mark", Path::descriptor},
    {"platform::inner::mount_table_below", Path::descriptor},
    {"platform::inner::note_walked", Path::descriptor},
    {"platform::inner::remove_private_folder", Path::descriptor},
    {"platform::HeldDir::HeldDir", Path::descriptor},
    {"platform::HeldDir::~HeldDir", Path::descriptor},
    {"platform::make_private_folder", Path::descriptor},
    {"platform::make_folder_in", Path::descriptor},
    {"platform::inner::make_beneath", Path::descriptor},
    {"platform::inner::make_or_found", Path::descriptor},
    {"platform::clear_folder", Path::descriptor},
    {"platform::note_temp_name", Path::descriptor},
    {"platform::link_trust", Path::none},
    {"platform::open_stream", Path::descriptor},
    {"platform::read_opened_file", Path::descriptor},
    {"platform::write_failure", Path::descriptor},
    {"platform::close_written", Path::descriptor},
    {"platform::hold_folder", Path::descriptor},
    {"platform::hold_private_folder", Path::descriptor},
    // A path as text.
    {"platform::TempFolderStop::TempFolderStop", Path::none},
    {"platform::TempFolderStop::~TempFolderStop", Path::none},
    {"platform::account_name", Path::none},
    {"platform::cache_descriptors", Path::none},
    {"platform::descriptor_limit", Path::none},
    {"platform::free_descriptors", Path::none},
    {"platform::file_size_limit", Path::none},
    {"platform::kept_folder_moved", Path::none},
    {"platform::forget_held_subfolders", Path::none},
    {"platform::forget_walked_folders", Path::none},
    {"platform::inner::temp_chars", Path::none},
    {"platform::inner::this_pid", Path::none},
    {"platform::inner::place_from", Path::none},
    {"platform::inner::folder_gone", Path::descriptor},
    {"platform::ending_at_once", Path::none},
    {"platform::start_done", Path::none},
    {"platform::need_start_room", Path::none},
    {"platform::path_parts", Path::text},
    {"platform::write_path", Path::text},
    {"platform::write_fault", Path::text},
    {"platform::test_hold", Path::text},
    {"platform::test_hold_at", Path::descriptor},
    {"platform::below_held_folder", Path::text},
    {"platform::held_folder", Path::text},
    {"platform::let_go_private_folder", Path::text},
    {"platform::inner::held_parts", Path::text},
    {"platform::inner::joined", Path::text},
    {"platform::inner::normal_parent", Path::text},
    {"platform::note_refusal", Path::text},
    {"platform::refusal_text", Path::text},
    {"platform::read_error_text", Path::text},
    {"platform::user_home_dir", Path::text},
    {"platform::user_home_dirs", Path::text},
    {"platform::user_settings_dir", Path::text},
    {"platform::user_settings_file", Path::text},
    // No path.
    {"platform::inner::clear_refusal", Path::none},
    {"platform::inner::close_keeping_errno", Path::none},
    {"platform::inner::keep_mask", Path::none},
    {"platform::inner::noting_thread", Path::none},
    {"platform::inner::may_give_up", Path::none},
    {"platform::inner::same_file", Path::none},
    {"platform::inner::FolderSlot::FolderSlot", Path::none},
    {"platform::inner::FolderSlot::~FolderSlot", Path::none},
    {"platform::trusted_owner", Path::none},
    {"platform::unmapped_owner", Path::none},
    {"platform::owner_text", Path::none},
    {"platform::other_mount", Path::none},
    {"platform::private_folder_mode", Path::none},
    {"platform::release_held_folder", Path::none},
    {"platform::masked_mode", Path::none},
    {"platform::new_file_mode", Path::none},
    {"platform::writable_by_others", Path::none},
    {"platform::parse_settings", Path::none},
    {"platform::format_settings", Path::none},
    {"platform::set_read_stop", Path::none},
    {"platform::lone_cr_line_ends", Path::none},
    {"platform::temp_name_made", Path::none},
    {"platform::forget_temp_name", Path::none},
    {"platform::remove_temp_files_now", Path::none},
    {"platform::stop_request", Path::none},
    {"platform::reset_stop_requests", Path::none},
    {"platform::end_at_once", Path::none},
    {"platform::ignore_write_signals", Path::none},
    {"platform::signal_end", Path::none},
    {"platform::take_ending_signals", Path::none},
    {"platform::give_back_ending_signals", Path::none},
    {"platform::wait_process", Path::none},
    {"platform::dde_execute", Path::none},
    {"platform::dynlib_symbol", Path::none},
    {"platform::dynlib_close", Path::none},
    {"platform::debugger_output", Path::none},
    {"platform::release_free_memory", Path::none},
    {"platform::startup_title", Path::none},
    {"platform::open_named_event", Path::none},
    {"platform::set_named_event", Path::none},
    {"platform::close_named_event", Path::none},
    {"platform::post_thread_message", Path::none},
    {"end_by_default", Path::none},
    // Listed with their reason above.
    {"platform::spawn", Path::by_name},
    {"platform::run_process", Path::by_name},
    {"platform::on_path", Path::by_name},
    {"platform::dynlib_open", Path::by_name},
    {"platform::dynlib_is_loaded", Path::by_name},
    {"platform::program_dir", Path::by_name},
    {"platform::module_dir_of", Path::by_name},
    {"platform::inner::walked_start", Path::by_name},
    // The members of the classes: those that take a path walk it like the functions above,
    // the rest work on what their object opened, or are plain data.
    {"platform::FileWriter::begin_in", Path::descriptor},
    {"platform::FileWriter::FileWriter", Path::none},
    {"platform::FileWriter::~FileWriter", Path::none},
    {"platform::FileWriter::abandon", Path::descriptor},
    {"platform::FileWriter::active", Path::none},
    {"platform::FileWriter::close_dir", Path::descriptor},
    {"platform::FileWriter::commit", Path::descriptor},
    {"platform::FileWriter::fd", Path::none},
    {"platform::FileWriter::finish", Path::descriptor},
    {"platform::FileWriter::written", Path::none},
    {"platform::FolderAt::open_again_if_gone", Path::walked},
    {"platform::FolderAt::FolderAt", Path::none},
    {"platform::FolderAt::~FolderAt", Path::descriptor},
    {"platform::FolderAt::close", Path::descriptor},
    {"platform::FolderAt::fd", Path::none},
    {"platform::FolderAt::held", Path::none},
    {"platform::FolderAt::leave_open", Path::none},
    {"platform::FolderAt::name", Path::none},
    {"platform::FolderAt::share", Path::none},
    {"platform::FolderAt::take", Path::descriptor},
    {"platform::FolderAt::through", Path::none},
    {"platform::OutputDir::clear", Path::descriptor},
    {"platform::OutputDir::close", Path::descriptor},
    {"platform::OutputDir::is_open", Path::none},
    {"platform::OutputDir::lock", Path::descriptor},
    {"platform::OutputDir::mark", Path::descriptor},
    {"platform::OutputDir::not_the_programs", Path::descriptor},
    {"platform::OutputDir::same_as", Path::descriptor},
    {"platform::OutputDir::state", Path::descriptor},
    {"platform::SettingsNode::SettingsNode", Path::none},
    {"platform::SettingsNode::~SettingsNode", Path::none},
    {"platform::SettingsNode::operator=", Path::none},
    {"platform::SettingsNode::default_value", Path::none},
    {"platform::SettingsNode::find", Path::none},
    {"platform::SettingsNode::first_value", Path::none},
    {"platform::SettingsNode::walk", Path::none},
    {"platform::ClearStop::ClearStop", Path::none},
    {"platform::ClearStop::~ClearStop", Path::none},
    {"platform::ClearStop::operator=", Path::none},
    {"platform::ClearStop::as_errno", Path::none},
    {"platform::ClearOptions::ClearOptions", Path::none},
    {"platform::ClearOptions::~ClearOptions", Path::none},
    {"platform::GuardStop::GuardStop", Path::none},
    {"platform::GuardStop::~GuardStop", Path::none},
    {"platform::GuardStop::operator=", Path::none},
    {"platform::PathWalk::PathWalk", Path::none},
    {"platform::PathWalk::~PathWalk", Path::none},
    {"platform::PathWalk::operator=", Path::descriptor},
    {"platform::LineEnds::LineEnds", Path::none},
    {"platform::LineEnds::decided", Path::none},
    {"platform::LineEnds::ends_line", Path::none},
    {"platform::WriteOptions::WriteOptions", Path::none},
};

// The function's name as placed above: its namespaces, class and name, without its return
// type, parameters and template arguments.
std::string placed_name(const std::string& demangled) {
    std::string s = demangled;
    // Cut at the parameters: the first "(" outside template arguments, past an operator's own.
    int depth = 0;
    std::size_t cut = std::string::npos;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s.compare(i, 8, "operator") == 0) {
            i += 8;
            if (s.compare(i, 2, "()") == 0)
                ++i;
            else
                while (i + 1 < s.size() && std::strchr("<>=!+-*/%^&|~,[]", s[i + 1]))
                    ++i;
            continue;
        }
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (s[i] == '(' && depth == 0) {
            cut = i;
            break;
        }
    }
    s = s.substr(0, cut);
    // The template arguments and the return type (before the last space outside them).
    std::string name;
    depth = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const bool op = s.compare(i, 8, "operator") == 0;
        if (op) {
            name += s.substr(i);
            break;
        }
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (depth == 0 && s[i] == ' ')
            name.clear();
        else if (depth == 0)
            name += s[i];
    }
    for (std::size_t at; (at = name.find("[abi:cxx11]")) != std::string::npos;)
        name.erase(at, 11);
    return name;
}

// Whether the symbol is the standard library's, emitted where platform/ uses a template of it
// (operator new and delete: the placement forms of <new>).
bool standard_library(const std::string& mangled) {
    static const char* const prefixes[] = {"_ZSt", "_ZNSt", "_ZNKSt", "_ZNSa", "_ZNKSa", "_ZNSs",
                                           "_ZNKSs", "_ZNSi", "_ZNSo", "_ZNSd", "_ZN9__gnu_cxx",
                                           "_ZNK9__gnu_cxx", "_ZN10__cxxabiv1", "_ZZNSt", "_ZZNKSt",
                                           "_Znw", "_Zna", "_Zdl", "_Zda"};
    for (const char* p : prefixes)
        if (mangled.rfind(p, 0) == 0)
            return true;
    return false;
}

// The functions the library defines, whatever their namespace, class or linkage: nm's names
// of its code (T, and W for inline members and templates it emitted), placed by name.
std::set<std::string> defined_functions() {
    std::set<std::string> names;
    const std::string command = "nm --defined-only -g '" QL_PLATFORM_LIB "' 2>/dev/null";
    std::FILE* nm = ::popen(command.c_str(), "r");
    if (!nm)
        return names;
    char line[8192];
    while (std::fgets(line, sizeof line, nm)) {
        char kind = 0;
        char symbol[8192];
        if (std::sscanf(line, "%*s %c %8191s", &kind, symbol) != 2)
            continue;
        if ((kind != 'T' && kind != 'W' && kind != 'i') || standard_library(symbol))
            continue;
        int status = 0;
        char* text = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
        names.insert(placed_name(status == 0 && text ? text : symbol));
        std::free(text);
    }
    ::pclose(nm);
    return names;
}

// The names that are not placed above: no class, namespace or kind of symbol is left out.
std::string unplaced(const std::set<std::string>& names) {
    std::string text;
    for (const std::string& name : names)
        if (!exports.count(name))
            text += "  " + name + "\n";
    return text;
}

TEST(Exports, EveryFunctionIsPlacedByWhatItDoesWithAPath) {
    const std::set<std::string> names = defined_functions();
    ASSERT_GT(names.size(), 50u) << "nm read no symbols of " QL_PLATFORM_LIB;
    EXPECT_EQ(unplaced(names), "") << "platform/ exports functions that are not placed here: walk "
                                      "the path they take, or list them with their reason";
    // The short list: each with its reason, and no more.
    std::string listed;
    for (const auto& [name, how] : exports)
        if ((how == Path::by_name) != (by_name_reasons.count(name) == 1))
            listed += "  " + name + "\n";
    EXPECT_EQ(listed, "");
}

// A new function is found wherever it stands: a member of a class whose other members are
// placed, a template, an operator, another namespace, a function of C linkage.
TEST(Exports, ANewFunctionIsFoundWhereverItStands) {
    struct Case {
        const char* demangled;
        const char* placed;
    };
    const Case cases[] = {
        {"platform::FileWriter::open_by_name(std::__cxx11::basic_string<char, "
         "std::char_traits<char>, std::allocator<char> > const&)",
         "platform::FileWriter::open_by_name"},
        {"platform::OutputDir::open_named(char const*) const", "platform::OutputDir::open_named"},
        {"platform::SettingsNode::operator()(char const*) const",
         "platform::SettingsNode::operator()"},
        {"int platform::open_as<std::pair<int, int> >(char const*, int)", "platform::open_as"},
        {"std::vector<int, std::allocator<int> > platform::inner::listed<int>(char const*)",
         "platform::inner::listed"},
        {"bool helpers::remove_named(char const*)", "helpers::remove_named"},
        {"ql_remove_named", "ql_remove_named"},
        {"platform::FolderAt::name[abi:cxx11]() const", "platform::FolderAt::name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demangled);
        EXPECT_EQ(placed_name(c.demangled), c.placed);
        if (std::string(c.placed) != "platform::FolderAt::name") {
            EXPECT_EQ(unplaced({placed_name(c.demangled)}), std::string("  ") + c.placed + "\n");
        }
    }
}

}  // namespace
