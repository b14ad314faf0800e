// Every function platform/ exports is named here with what it does with a path it is given:
// it walks the path (through the held folder, or one part at a time by walk_path), it works
// on a descriptor it is given, it handles a path as text only, it takes none, or it stands
// on the short list of those that reach a file by name, each with its reason. A new export
// fails here until it is placed, so that none reaches a file by name unseen.
#include <gtest/gtest.h>

#include <cstdio>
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
     "the loader maps the program's own modules from program_dir by name (their own "
     "dependencies are found beside them)"},
    {"platform::dynlib_is_loaded", "asks the loader by the name dynlib_open gave it"},
    {"platform::program_dir", "reads /proc/self/exe, which the kernel resolves"},
    {"platform::module_dir_of", "resolves the name the loader gives a loaded module"},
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
    {"platform::kept_folder_moved", Path::none},
    {"platform::forget_held_subfolders", Path::none},
    {"platform::forget_walked_folders", Path::none},
    {"platform::inner::temp_chars", Path::none},
    {"platform::inner::this_pid", Path::none},
    {"platform::inner::place_from", Path::none},
    {"platform::inner::folder_gone", Path::descriptor},
    {"platform::ending_at_once", Path::none},
    {"platform::start_done", Path::none},
    {"platform::path_parts", Path::text},
    {"platform::write_path", Path::text},
    {"platform::write_fault", Path::text},
    {"platform::below_held_folder", Path::text},
    {"platform::held_folder", Path::text},
    {"platform::let_go_private_folder", Path::text},
    {"platform::inner::held_parts", Path::text},
    {"platform::inner::joined", Path::text},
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
    {"platform::trusted_owner", Path::none},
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
    // Listed with their reason above.
    {"platform::spawn", Path::by_name},
    {"platform::run_process", Path::by_name},
    {"platform::on_path", Path::by_name},
    {"platform::dynlib_open", Path::by_name},
    {"platform::dynlib_is_loaded", Path::by_name},
    {"platform::program_dir", Path::by_name},
    {"platform::module_dir_of", Path::by_name},
};

// The members of these take no path but the one their object was opened with (open,
// begin, open_from are listed above), or are plain data.
const std::set<std::string> classes = {
    "platform::FileWriter",   "platform::FolderAt",  "platform::OutputDir",
    "platform::SettingsNode", "platform::ClearStop", "platform::ClearOptions",
    "platform::GuardStop",    "platform::PathWalk",  "platform::LineEnds",
    "platform::WriteOptions", "platform::MountPlace",
};

// The functions the library defines, by name without parameters: nm's demangled names of
// its code (T, and W for inline members it emitted).
std::set<std::string> defined_functions() {
    std::set<std::string> names;
    const std::string command = "nm -C --defined-only -g '" QL_PLATFORM_LIB "' 2>/dev/null";
    std::FILE* nm = ::popen(command.c_str(), "r");
    if (!nm)
        return names;
    char line[8192];
    while (std::fgets(line, sizeof line, nm)) {
        std::string text(line);
        const std::size_t type = text.find(' ');
        if (type == std::string::npos || type + 3 > text.size())
            continue;
        const char kind = text[type + 1];
        if (kind != 'T' && kind != 'W')
            continue;
        std::string name = text.substr(type + 3);
        name = name.substr(0, name.find('('));
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        for (std::size_t at; (at = name.find("[abi:cxx11]")) != std::string::npos;)
            name.erase(at, 11);
        if (name.rfind("platform::", 0) == 0 && name.find(' ') == std::string::npos)
            names.insert(name);
    }
    ::pclose(nm);
    return names;
}

std::string class_of(const std::string& name) {
    const std::size_t cut = name.rfind("::");
    return name.substr(0, cut);
}

TEST(Exports, EveryFunctionIsPlacedByWhatItDoesWithAPath) {
    const std::set<std::string> names = defined_functions();
    ASSERT_GT(names.size(), 50u) << "nm read no symbols of " QL_PLATFORM_LIB;
    std::string unplaced;
    for (const std::string& name : names)
        if (!exports.count(name) && !classes.count(class_of(name)))
            unplaced += "  " + name + "\n";
    EXPECT_EQ(unplaced, "") << "platform/ exports functions that are not placed here: walk the "
                               "path they take, or list them with their reason";
    // The short list: each with its reason, and no more.
    std::string listed;
    for (const auto& [name, how] : exports)
        if ((how == Path::by_name) != (by_name_reasons.count(name) == 1))
            listed += "  " + name + "\n";
    EXPECT_EQ(listed, "");
}

}  // namespace
