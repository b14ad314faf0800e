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

// The tests read this value for one question: is it by_name or not, which has to agree with
// by_name_reasons. The other values are taken as written and are not compared with what the
// function does, so whoever places an export has to read its code before choosing one.
enum class Path {
    walked,      // reached through the held folder or by the walk, never by name
    descriptor,  // a name in a folder opened earlier, or an object that holds one
    text,        // a path as text: nothing is reached by it
    none,        // takes no path
    by_name,     // reaches its path by name: the reason is in by_name_reasons
    data,        // a variable
};

// An export that reaches its path by name takes two entries, one here and one in exports, under
// the same key down to the spaces. The test looks up the key and never reads the reason, which is
// there for people. Where a key is split over two literals they are joined with nothing between,
// so the space after a comma belongs inside the first one.
const std::map<std::string, const char*> by_name_reasons = {
    {"platform::spawn(std::vector<std::string> const&, std::string*, bool)",
     "runs a program found on PATH: running it is the job"},
    {"platform::run_process(std::vector<std::string> const&, std::string*)",
     "runs a program found on PATH: running it is the job"},
    {"platform::on_path(std::string const&)", "looks a program up on PATH, as running it does"},
    {"platform::dynlib_open(std::string const&, std::string*)",
     "the loader maps the program's own modules by name (their own dependencies are found "
     "beside them): only an absolute name in program_dir or its modules folder, every folder "
     "on the way guarded so that the name cannot change after (dynlib_test)"},
    {"platform::dynlib_is_loaded(std::string const&)",
     "asks the loader by the name dynlib_open gave it"},
    {"platform::program_dir()", "reads /proc/self/exe, which the kernel resolves"},
    {"platform::module_dir_of(void const*)", "resolves the name the loader gives a loaded module"},
    {"platform::inner::walked_start(std::vector<std::string> const&, unsigned long, "
     "unsigned long&)",
     "asks the kernel (stat) whether the path of a folder a plain walk holds still leads to "
     "it; what it hands on is the held folder, never one reached by the name"},
};

// The keys are what placed_name returns, compared as whole strings. Types stand as the symbol
// holds them, with typedefs resolved: FILE is _IO_FILE, an open mode is std::_Ios_Openmode, and
// nested template arguments close with "> >". A const member keeps its trailing " const", and a
// function of C linkage is its bare name, as end_by_default. The surest way to get a key right is
// to copy it from the failure message, which prints the name in this form. The map holds one entry
// for a key, so a name belongs in one group.
const std::map<std::string, Path> exports = {
    // Reach a path through the held folder or by the walk.
    {"platform::FileWriter::begin(std::string const&, platform::Links, platform::WriteOptions)",
     Path::walked},
    {"platform::FileWriter::open(std::basic_ofstream<char, std::char_traits<char> >&, "
     "std::string const&, std::_Ios_Openmode, platform::Links, platform::WriteOptions)",
     Path::walked},
    {"platform::FolderAt::open(std::string const&, bool, bool)", Path::walked},
    {"platform::FolderAt::open_again_if_gone(std::string const&, bool)", Path::walked},
    {"platform::OutputDir::open_from(std::string const&, std::string const&, bool, "
     "platform::PathWalk&)",
     Path::walked},
    {"platform::access_at(std::string const&, int)", Path::walked},
    {"platform::check_temp_folder(std::string const&, std::string const&)", Path::walked},
    {"platform::chmod_at(std::string const&, unsigned int)", Path::walked},
    {"platform::inner::held_folder_of(std::string const&, std::shared_ptr<platform::HeldDir>&, "
     "std::string&, std::string*)",
     Path::walked},
    {"platform::lstat_at(std::string const&, stat&)", Path::walked},
    {"platform::make_folder(std::string const&, unsigned int)", Path::walked},
    {"platform::make_folders(std::string const&, unsigned int)", Path::walked},
    {"platform::make_private_temp(std::string const&, std::string const&, std::string const&)",
     Path::walked},
    {"platform::make_settings_folders(std::string const&)", Path::walked},
    {"platform::open_at(std::string const&, int, unsigned int)", Path::walked},
    {"platform::open_file_write(std::string const&)", Path::walked},
    {"platform::open_folder(std::string const&)", Path::walked},
    {"platform::open_guarded_folder(std::string const&, platform::GuardStop&)", Path::walked},
    {"platform::open_regular(char const*)", Path::walked},
    {"platform::open_regular_read(char const*)", Path::walked},
    {"platform::open_replacing_link(std::basic_ofstream<char, std::char_traits<char> >&, "
     "std::string const&, std::_Ios_Openmode)",
     Path::walked},
    {"platform::open_text_read(char const*)", Path::walked},
    {"platform::open_unnamed_temp(std::string const&)", Path::walked},
    {"platform::private_temp_folder(std::string const&)", Path::walked},
    {"platform::read_regular_file(char const*, std::string&)", Path::walked},
    {"platform::read_settings(std::string const&, platform::SettingsNode&, std::string&)",
     Path::walked},
    {"platform::real_path(std::string const&)", Path::walked},
    {"platform::remove_dead_temps(std::string const&, "
     "std::function<platform::DeadEntry (std::string const&)> const&)",
     Path::walked},
    {"platform::remove_folder(std::string const&)", Path::walked},
    {"platform::remove_temp_file(std::string const&)", Path::walked},
    {"platform::replace_file(std::string const&, std::string const&, platform::Links, bool*)",
     Path::walked},
    {"platform::stat_at(std::string const&, stat&)", Path::walked},
    {"platform::walk_parts(std::vector<std::string> const&, bool, platform::PathWalk&)",
     Path::walked},
    {"platform::walk_path(std::string const&, platform::PathWalk&)", Path::walked},
    {"platform::write_settings(std::string const&, platform::SettingsNode const&, std::string&)",
     Path::walked},
    // A name in an opened folder, or what an object opened before.
    {"platform::FileWriter::abandon()", Path::descriptor},
    {"platform::FileWriter::begin_in(platform::FolderAt&, std::string const&, platform::Links, "
     "platform::WriteOptions, bool)",
     Path::descriptor},
    {"platform::FileWriter::close_dir()", Path::descriptor},
    {"platform::FileWriter::commit()", Path::descriptor},
    {"platform::FileWriter::commit(std::basic_ofstream<char, std::char_traits<char> >&)",
     Path::descriptor},
    {"platform::FileWriter::finish(bool)", Path::descriptor},
    {"platform::FolderAt::close()", Path::descriptor},
    {"platform::FolderAt::take()", Path::descriptor},
    {"platform::FolderAt::~FolderAt()", Path::descriptor},
    {"platform::OutputDir::clear() const", Path::descriptor},
    {"platform::OutputDir::clear(platform::ClearStop&, platform::ClearOptions const&) const",
     Path::descriptor},
    {"platform::OutputDir::close()", Path::descriptor},
    {"platform::OutputDir::drop_earlier(platform::ClearStop&, platform::ClearOptions const&) "
     "const",
     Path::descriptor},
    {"platform::OutputDir::drop_in_place(platform::ClearStop&, platform::ClearOptions const&) "
     "const",
     Path::descriptor},
    {"platform::OutputDir::drop_earlier_only(platform::ClearStop&) const", Path::descriptor},
    {"platform::OutputDir::drop_earlier_output(std::string const&, platform::ClearStop&) const",
     Path::descriptor},
    {"platform::OutputDir::holds_earlier() const", Path::descriptor},
    {"platform::OutputDir::holds_earlier_output(std::string const&) const", Path::descriptor},
    {"platform::OutputDir::keep_earlier_outputs(platform::ClearStop&) const", Path::descriptor},
    {"platform::OutputDir::lock()", Path::descriptor},
    {"platform::OutputDir::mark() const", Path::descriptor},
    {"platform::OutputDir::not_the_programs(std::vector<std::string>&) const", Path::descriptor},
    {"platform::OutputDir::put_back(platform::ClearStop&) const", Path::descriptor},
    {"platform::OutputDir::put_back_only(platform::ClearStop&) const", Path::descriptor},
    {"platform::OutputDir::put_output_back(std::string const&, bool, platform::ClearStop&, "
     "bool*, std::function<bool (std::string const&)> const&) const",
     Path::descriptor},
    {"platform::OutputDir::remove_gone(platform::ClearStop&, platform::ClearOptions const&) "
     "const",
     Path::descriptor},
    {"platform::OutputDir::same_as(platform::OutputDir const&) const", Path::descriptor},
    {"platform::OutputDir::set_aside(platform::ClearStop&, platform::ClearOptions const&) const",
     Path::descriptor},
    {"platform::OutputDir::set_output_aside(std::string const&, platform::ClearStop&, "
     "std::function<bool (std::string const&)> const&) const",
     Path::descriptor},
    {"platform::OutputDir::share_lock(platform::OutputDir const&)", Path::descriptor},
    {"platform::OutputDir::state(platform::OutputDir::State&) const", Path::descriptor},
    {"platform::OutputDir::unmarked_earlier(std::vector<std::string>&) const",
     Path::descriptor},
    {"platform::PathWalk::operator=(platform::PathWalk&&)", Path::descriptor},
    {"platform::check_folder(int, std::function<bool (int, std::string const&, stat const&, "
     "unsigned int)> const&, platform::ClearStop&, platform::ClearOptions const&)",
     Path::descriptor},
    {"platform::clear_folder(int, std::function<bool (int, std::string const&, stat const&, "
     "unsigned int)> const&, platform::ClearStop&, platform::ClearOptions const&)",
     Path::descriptor},
    {"platform::close_written(_IO_FILE*)", Path::descriptor},
    {"platform::hold_folder(std::string const&, int)", Path::descriptor},
    {"platform::hold_private_folder(std::string const&, int)", Path::descriptor},
    {"platform::inner::beneath(int, std::vector<std::string> const&, int, unsigned int, "
     "std::string const&)",
     Path::descriptor},
    {"platform::inner::folder_gone(int)", Path::descriptor},
    {"platform::inner::folder_names(int, std::vector<std::string>&)", Path::descriptor},
    {"platform::inner::folder_place(int, platform::MountPlace&)", Path::descriptor},
    {"platform::inner::is_regular_own(int, char const*)", Path::descriptor},
    {"platform::inner::make_beneath(int, std::string const&, std::string const&, unsigned int)",
     Path::descriptor},
    {"platform::inner::make_or_found(int, std::string const&, std::string const&, unsigned int)",
     Path::descriptor},
    {"platform::inner::mount_table_below(int, std::string&)", Path::descriptor},
    {"platform::inner::note_walked(std::vector<std::string> const&, unsigned long, int)",
     Path::descriptor},
    {"platform::inner::remove_private_folder(int, char const*, int)", Path::descriptor},
    {"platform::inner::valid_mark(int)", Path::descriptor},
    {"platform::inner::mark_aside(int, int)", Path::descriptor},
    {"platform::inner::marked_aside(int, int)", Path::descriptor},
    {"platform::make_folder_in(int, std::string const&, unsigned int)", Path::descriptor},
    {"platform::make_private_folder(int, std::string const&, std::string const&)",
     Path::descriptor},
    {"platform::note_temp_name(int, std::string const&)", Path::descriptor},
    {"platform::open_beneath(int, std::string const&, int, unsigned int, std::string const&)",
     Path::descriptor},
    {"platform::open_stream(std::basic_ofstream<char, std::char_traits<char> >&, int, "
     "std::_Ios_Openmode)",
     Path::descriptor},
    {"platform::read_opened_file(int, std::string&)", Path::descriptor},
    {"platform::test_hold_at(int, std::string const&)", Path::descriptor},
    {"platform::write_failure(int)", Path::descriptor},
    // A path as text.
    {"platform::below_held_folder(std::string const&)", Path::text},
    {"platform::earlier_output_name(std::string const&)", Path::text},
    {"platform::held_folder()", Path::text},
    {"platform::inner::held_parts(std::string const&, std::vector<std::string>&, std::string*)",
     Path::text},
    {"platform::inner::in_private_folder(std::string const&)", Path::text},
    {"platform::inner::joined(std::string const&, std::vector<std::string> const&, unsigned long)",
     Path::text},
    {"platform::inner::normal_parent(std::string const&)", Path::text},
    {"platform::let_go_private_folder(std::string const&)", Path::text},
    {"platform::note_refusal(int, std::string const&)", Path::text},
    {"platform::path_parts(std::string const&, bool)", Path::text},
    {"platform::read_error_text(int)", Path::text},
    {"platform::refusal_text(int)", Path::text},
    {"platform::test_hold(std::string const&)", Path::text},
    {"platform::user_home_dir()", Path::text},
    {"platform::user_home_dirs()", Path::text},
    {"platform::user_settings_dir()", Path::text},
    {"platform::user_settings_file()", Path::text},
    {"platform::write_fault(std::string const&)", Path::text},
    {"platform::write_path(std::string const&)", Path::text},
    // No path.
    {"end_by_default", Path::none},
    {"platform::ClearStop::as_errno() const", Path::none},
    {"platform::FileWriter::~FileWriter()", Path::none},
    {"platform::FolderAt::leave_open()", Path::none},
    {"platform::PathWalk::~PathWalk()", Path::none},
    {"platform::SettingsNode::SettingsNode()", Path::none},
    {"platform::SettingsNode::SettingsNode(platform::SettingsNode const&)", Path::none},
    {"platform::SettingsNode::SettingsNode(platform::SettingsNode&&)", Path::none},
    {"platform::SettingsNode::default_value(std::string&) const", Path::none},
    {"platform::SettingsNode::find(std::string const&) const", Path::none},
    {"platform::SettingsNode::first_value(std::string&, std::string&) const", Path::none},
    {"platform::SettingsNode::operator=(platform::SettingsNode const&)", Path::none},
    {"platform::SettingsNode::operator=(platform::SettingsNode&&)", Path::none},
    {"platform::SettingsNode::walk(std::vector<std::string> const&) const", Path::none},
    {"platform::SettingsNode::~SettingsNode()", Path::none},
    {"platform::account_name(unsigned int)", Path::none},
    {"platform::cache_descriptors(unsigned long)", Path::none},
    {"platform::close_named_event(void*)", Path::none},
    {"platform::dde_execute(std::string const&, std::string const&, std::string const&)",
     Path::none},
    {"platform::debugger_output(char const*)", Path::none},
    {"platform::descriptor_limit()", Path::none},
    {"platform::file_size_limit()", Path::none},
    {"platform::free_descriptors()", Path::none},
    {"platform::dynlib_close(void*)", Path::none},
    {"platform::dynlib_symbol(void*, char const*)", Path::none},
    {"platform::end_at_once(int)", Path::none},
    {"platform::ending_at_once()", Path::none},
    {"platform::forget_held_subfolders()", Path::none},
    {"platform::forget_temp_name(int)", Path::none},
    {"platform::forget_walked_folders()", Path::none},
    {"platform::format_settings(platform::SettingsNode const&)", Path::none},
    {"platform::give_back_ending_signals()", Path::none},
    {"platform::ignore_write_signals()", Path::none},
    {"platform::inner::clear_refusal()", Path::none},
    {"platform::inner::close_keeping_errno(int)", Path::none},
    {"platform::inner::find_end_pause()", Path::none},
    {"platform::inner::keep_mask(bool)", Path::none},
    {"platform::inner::may_give_up(std::atomic<unsigned long>&)", Path::none},
    {"platform::inner::noting_thread()", Path::none},
    {"platform::inner::place_from(statx const&)", Path::none},
    {"platform::inner::temp_chars(char*)", Path::none},
    {"platform::inner::this_pid()", Path::none},
    {"platform::kept_folder_moved()", Path::none},
    {"platform::link_trust(unsigned int)", Path::none},
    {"platform::lone_cr_line_ends(std::string&)", Path::none},
    {"platform::masked_mode(unsigned int)", Path::none},
    {"platform::new_file_mode()", Path::none},
    {"platform::open_named_event(char const*)", Path::none},
    {"platform::other_mount(platform::MountPlace const&, platform::MountPlace const&)", Path::none},
    {"platform::owner_text(unsigned int)", Path::none},
    {"platform::own_file(unsigned int)", Path::none},
    {"platform::own_group(unsigned int)", Path::none},
    {"platform::own_group(unsigned int, platform::OwnerIds const&)", Path::none},
    {"platform::owner_of(unsigned int)", Path::none},
    {"platform::owner_of(unsigned int, platform::OwnerIds const&)", Path::none},
    {"platform::owners_untold()", Path::none},
    {"platform::owners_untold(platform::OwnerIds const&)", Path::none},
    {"platform::running_ids()", Path::none},
    {"platform::untold_owners_advice()", Path::none},
    {"platform::untold_owners_text()", Path::none},
    {"platform::whose_text(unsigned int)", Path::none},
    {"platform::parse_settings(std::string const&, platform::SettingsNode&, std::string&)",
     Path::none},
    {"platform::post_thread_message(unsigned long, unsigned int, unsigned int, long)", Path::none},
    {"platform::private_folder_mode()", Path::none},
    {"platform::release_free_memory()", Path::none},
    {"platform::memory_idle()", Path::none},
    {"platform::memory_for_run()", Path::none},
    {"platform::start_child(std::function<void ()> const&)", Path::none},
    {"platform::release_held_folder()", Path::none},
    {"platform::remove_temp_files_now()", Path::none},
    {"platform::reset_stop_requests()", Path::none},
    {"platform::set_named_event(void*)", Path::none},
    {"platform::set_read_stop(bool (*)())", Path::none},
    {"platform::signal_end(int)", Path::none},
    {"platform::need_start_room(long)", Path::none},
    {"platform::out_of_memory_text(std::string const&)", Path::none},
    {"platform::programs_own_top_entry(std::string const&)", Path::none},
    {"platform::start_done()", Path::none},
    {"platform::unmapped_owner(unsigned int)", Path::none},
    {"platform::startup_title()", Path::none},
    {"platform::stop_request(int)", Path::none},
    {"platform::take_ending_signals(void (*)(int))", Path::none},
    {"platform::temp_name_made(int)", Path::none},
    {"platform::trusted_owner(unsigned int)", Path::none},
    {"platform::wait_process(long)", Path::none},
    {"platform::writable_by_others(unsigned int)", Path::none},
    // Listed with their reason above.
    {"platform::dynlib_is_loaded(std::string const&)", Path::by_name},
    {"platform::dynlib_open(std::string const&, std::string*)", Path::by_name},
    {"platform::inner::walked_start(std::vector<std::string> const&, unsigned long, "
     "unsigned long&)",
     Path::by_name},
    {"platform::module_dir_of(void const*)", Path::by_name},
    {"platform::on_path(std::string const&)", Path::by_name},
    {"platform::program_dir()", Path::by_name},
    {"platform::run_process(std::vector<std::string> const&, std::string*)", Path::by_name},
    {"platform::spawn(std::vector<std::string> const&, std::string*, bool)", Path::by_name},
    // Variables: none may hold a function (the check of calls by name finds the address of
    // one taken into data).
    {"platform::inner::temp_ending", Path::data},
    {"platform::inner::temp_folders", Path::data},
    {"platform::inner::temp_folders_lock", Path::data},
    {"platform::earlier_aside_name", Path::data},
    {"platform::earlier_gone_name", Path::data},
    {"platform::earlier_moving_name", Path::data},
    {"platform::output_mark_name", Path::data},
    {"platform::output_mark_text", Path::data},
};

// The export as placed above: its namespaces, class, name and template arguments, and for a
// function its parameters and qualifiers, without its return type: an overload is an export of
// its own. The standard string types go by their short names.
std::string placed_name(const std::string& demangled) {
    std::string s = demangled;
    // The parameters: from the first "(" outside template arguments, past an operator's own.
    int depth = 0;
    // A name without parameters, such as a variable or a symbol of C linkage, never meets a "(",
    // so cut stays at the end and the search for the return type below covers the whole text.
    std::size_t cut = s.size();
    for (std::size_t i = 0; i < s.size(); ++i) {
        // An operator's own characters must not be counted as brackets. In "operator<<(" the two
        // "<" would raise depth to 2, and the "(" of the parameters would no longer be seen at
        // depth 0. The index is therefore moved past the word and its symbol, and the loop's own
        // ++i then lands on the parameters.
        if (s.compare(i, 8, "operator") == 0) {
            i += 8;
            // The call operator is the one whose symbol looks like a parameter list. In
            // "platform::SettingsNode::operator()(char const*) const" the word starts at 24, so i
            // becomes 32 at its "(", 33 here at its ")", and 34 after the loop's step, which is
            // the "(" that cut has to take.
            if (s.compare(i, 2, "()") == 0)
                ++i;
            else
                while (i + 1 < s.size() && std::strchr("<>=!+-*/%^&|~,[]", s[i + 1]))
                    ++i;
            continue;
        }
        // Template arguments can hold a "(" of their own, as in a std::function type, and they can
        // hold spaces. Counting the angle brackets keeps both searches outside them.
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (s[i] == '(' && depth == 0) {
            cut = i;
            // The first "(" at depth 0 has to end the search, since a parameter can be a function
            // pointer with brackets of its own. For "platform::set_read_stop(bool (*)())" cut is
            // 23. Going on to the last "(" would make it 32, the space after "bool" would then
            // pass for the end of a return type, and the name would be left as "(*)())".
            break;
        }
    }
    // The return type: before the last space outside template arguments.
    std::size_t start = 0;
    depth = 0;
    for (std::size_t i = 0; i < cut; ++i) {
        // The search stops at an operator because its name may contain a space that belongs to it.
        // In a conversion such as "operator bool" that space would otherwise be taken for the end
        // of a return type and the class and the word operator would be lost. A "<" or ">" of the
        // operator stays out of the depth count too.
        if (s.compare(i, 8, "operator") == 0)
            break;
        // Each space outside template arguments moves start behind it, so the last one before cut
        // wins. In "int platform::open_as<std::pair<int, int> >(char const*, int)" the space at 3
        // gives start 4, while those inside the angle brackets are passed over at depth 1 or 2.
        // Without a return type there is no such space and start stays 0. In mangled names it is
        // mainly template functions that carry one.
        if (s[i] == '<')
            ++depth;
        else if (s[i] == '>')
            --depth;
        else if (depth == 0 && s[i] == ' ')
            start = i + 1;
    }
    // The text is taken from start to its very end, not to cut: the parameters and a trailing
    // const are what tell one overload from another.
    std::string name = s.substr(start);
    // The order matters. The vector entry is written with std::string already in place of the long
    // basic_string text, so it can match only after the string entry has been applied. The odd
    // "std::string > >" in it is what that earlier replacement leaves behind.
    const std::pair<const char*, const char*> short_names[] = {
        {"[abi:cxx11]", ""},
        {"std::__cxx11::basic_string<char, std::char_traits<char>, std::allocator<char> >",
         "std::string"},
        {"std::basic_string_view<char, std::char_traits<char> >", "std::string_view"},
        {"std::vector<std::string, std::allocator<std::string > >", "std::vector<std::string>"},
    };
    // Each long form is replaced until none is left, since one signature can hold several strings.
    // This ends because no short name contains the long form it stands for; a new pair has to keep
    // to that, or the inner loop would run forever.
    for (const auto& [from, to] : short_names)
        for (std::size_t at; (at = name.find(from)) != std::string::npos;)
            name.replace(at, std::strlen(from), to);
    return name;
}

// Whether the symbol is the standard library's, emitted where platform/ uses a template of it
// (operator new and delete: the placement forms of <new>).
bool standard_library(const std::string& mangled) {
    // These are compared with the start of the mangled name, so what counts is where the symbol
    // itself lives and not the types it mentions. A function of platform/ that takes a std::string
    // starts with "_ZN8platform" and is kept, while a member of a std::vector of one of our
    // classes starts with "_ZNSt" and is passed over. "St" is std, the K forms are const members
    // and the ZZ forms are things local to a function.
    static const char* const prefixes[] = {"_ZSt", "_ZNSt", "_ZNKSt", "_ZNSa", "_ZNKSa", "_ZNSs",
                                           "_ZNKSs", "_ZNSi", "_ZNSo", "_ZNSd", "_ZN9__gnu_cxx",
                                           "_ZNK9__gnu_cxx", "_ZN10__cxxabiv1", "_ZZNSt", "_ZZNKSt",
                                           "_Znw", "_Zna", "_Zdl", "_Zda"};
    // The tables and type data of the standard library's classes, the compiler's reference to
    // its personality routine and the sanitizer's marks of our globals (whose own names count).
    std::string name = mangled;
    // A table's symbol has its kind between "_Z" and the class, so the prefixes would not match it
    // as it stands. Taking the kind out gives the name they know: "_ZTVSt9exception" becomes
    // "_ZSt9exception", which starts with "_ZSt". The table of a class of our own becomes a name
    // of our namespace and is not matched.
    for (const char* table : {"_ZTV", "_ZTI", "_ZTS"})
        if (name.rfind(table, 0) == 0)
            name = "_Z" + name.substr(4);
    // Neither of these begins with "_Z", so they are looked for in the untouched symbol and not
    // among the prefixes.
    if (mangled.rfind("DW.ref.", 0) == 0 || mangled.rfind("__odr_asan.", 0) == 0)
        return true;
    for (const char* p : prefixes)
        if (name.rfind(p, 0) == 0)
            return true;
    return name != mangled && (name.rfind("_ZN9__gnu_cxx", 0) == 0 || name.rfind("_ZNSt", 0) == 0);
}

// What the library exports, whatever its namespace, class or linkage: nm's names of its code
// (T, and W for inline members and templates it emitted) and of its data (a variable may hold
// a function that reaches a file by name), placed with their parameters.
std::set<std::string> defined_functions() {
    // A set, because several symbols can have one readable name: a constructor or destructor is
    // commonly emitted in more than one variant, and they demangle to the same text. They need one
    // entry in exports, not one for each symbol.
    std::set<std::string> names;
    // With -g nm leaves out symbols local to one object, so static functions and those in unnamed
    // namespaces need no place. The path of the library comes from the build as a string literal
    // and is quoted for the shell in case it holds a space. Complaints of nm are thrown away; a
    // run that fails shows as a list of names that is too short.
    const std::string command = "nm --defined-only -g '" QL_PLATFORM_LIB "' 2>/dev/null";
    std::FILE* nm = ::popen(command.c_str(), "r");
    // No error is raised here. The empty set is caught by the caller, which insists on more than
    // 50 names, so a missing nm cannot pass as a library with nothing unplaced.
    if (!nm)
        return names;
    char line[8192];
    while (std::fgets(line, sizeof line, nm)) {
        char kind = 0;
        char symbol[8192];
        // A line of nm is an address, a letter for the kind and the symbol, and the address is
        // read but not stored. A blank line or a heading does not yield the two fields and is
        // passed over. The width of 8191 leaves room in symbol for the closing zero.
        if (std::sscanf(line, "%*s %c %8191s", &kind, symbol) != 2)
            continue;
        // T is code, W a weak symbol and i an indirect function; D, B and R are initialised,
        // zeroed and read-only data, V a weak object and u a unique global. Data is kept as well
        // as code, so a new exported variable has to be placed too.
        if (!std::strchr("TWiDBRVu", kind) || standard_library(symbol))
            continue;
        int status = 0;
        char* text = abi::__cxa_demangle(symbol, nullptr, nullptr, &status);
        // Demangling fails for a name of C linkage, and the symbol then stands as it is, so such a
        // function is checked like the others. The text is allocated by the demangler with malloc
        // and must outlive this call; the free below also accepts the null of a failure.
        names.insert(placed_name(status == 0 && text ? text : symbol));
        std::free(text);
    }
    ::pclose(nm);
    return names;
}

// The names that are not placed above: no class, namespace or kind of symbol is left out.
std::string unplaced(const std::set<std::string>& names) {
    // The result is made for EXPECT_EQ against an empty string: a failure then prints the names
    // themselves, one to a line and sorted by the set, ready to be copied into exports.
    std::string text;
    for (const std::string& name : names)
        if (!exports.count(name))
            text += "  " + name + "\n";
    return text;
}

// The comparison goes from the symbols of the built library to the map, so it judges the library
// that QL_PLATFORM_LIB names as it was last built, not the headers.
TEST(Exports, EveryFunctionIsPlacedByWhatItDoesWithAPath) {
    const std::set<std::string> names = defined_functions();
    // An assertion and not an expectation: with too few names the check below would succeed
    // without having looked at anything, so the test has to end here. The 50 is a floor well below
    // the number of entries in exports, not a count to be kept up to date.
    ASSERT_GT(names.size(), 50u) << "nm read no symbols of " QL_PLATFORM_LIB;
    EXPECT_EQ(unplaced(names), "") << "platform/ exports functions that are not placed here: walk "
                                      "the path they take, or list them with their reason";
    // The short list: each with its reason, and no more.
    std::string listed;
    // The two sides differ in both wrong cases: an export placed as by_name without a reason, and
    // one that has a reason but is placed as something else. Either way its name is added to the
    // list, which must stay empty.
    for (const auto& [name, how] : exports)
        if ((how == Path::by_name) != (by_name_reasons.count(name) == 1))
            listed += "  " + name + "\n";
    EXPECT_EQ(listed, "");
}

// A new export is found wherever it stands: a member of a class whose other members are
// placed, a template, an operator, another namespace, a function of C linkage; an overload of
// a placed function (its parameters count), a variable.
TEST(Exports, ANewExportIsFoundWhereverItStands) {
    // One made-up export: the text as the demangler would give it, with long string types and
    // perhaps a return type, and the key that placed_name must make of it.
    struct Case {
        const char* demangled;
        const char* placed;
    };
    // None of these may have an entry in exports, since the loop below expects every one to be
    // reported as unplaced. If a real function ever takes one of these names and is placed, the
    // case needs another name. In the one returning a std::vector<int, ...> the last space outside
    // the angle brackets is at 38, so the name starts at 39.
    const Case cases[] = {
        {"platform::FileWriter::open_by_name(std::__cxx11::basic_string<char, "
         "std::char_traits<char>, std::allocator<char> > const&)",
         "platform::FileWriter::open_by_name(std::string const&)"},
        {"platform::OutputDir::open_named(char const*) const",
         "platform::OutputDir::open_named(char const*) const"},
        {"platform::SettingsNode::operator()(char const*) const",
         "platform::SettingsNode::operator()(char const*) const"},
        {"int platform::open_as<std::pair<int, int> >(char const*, int)",
         "platform::open_as<std::pair<int, int> >(char const*, int)"},
        {"std::vector<int, std::allocator<int> > platform::inner::listed<int>(char const*)",
         "platform::inner::listed<int>(char const*)"},
        {"bool helpers::remove_named(char const*)", "helpers::remove_named(char const*)"},
        {"ql_remove_named", "ql_remove_named"},
        // New overloads of walked exports, a member's too, and a variable.
        {"platform::open_at(char const*, int)", "platform::open_at(char const*, int)"},
        {"platform::access_at(std::__cxx11::basic_string<char, std::char_traits<char>, "
         "std::allocator<char> > const&, int, bool)",
         "platform::access_at(std::string const&, int, bool)"},
        {"platform::FolderAt::open(char const*)", "platform::FolderAt::open(char const*)"},
        {"platform::opener", "platform::opener"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.demangled);
        EXPECT_EQ(placed_name(c.demangled), c.placed);
        // The expected text is spelled as unplaced writes it, with two spaces before the name and
        // a line end after it, so a change of that format has to be made here as well.
        EXPECT_EQ(unplaced({placed_name(c.demangled)}), std::string("  ") + c.placed + "\n");
    }
    // A placed export is found as placed, its [abi:cxx11] tag and return type aside.
    EXPECT_EQ(placed_name("platform::FolderAt::name[abi:cxx11]() const"),
              "platform::FolderAt::name() const");
    // The counterpart of the access_at case above. With the parameters (std::string const&, int)
    // the name is in exports and nothing is reported, while the same function with one bool more
    // is a new export. It shows that the cases are reported for their differing signature and not
    // because every name is.
    const std::string placed_access =
        placed_name("int platform::access_at(std::__cxx11::basic_string<char, "
                    "std::char_traits<char>, std::allocator<char> > const&, int)");
    EXPECT_EQ(unplaced({placed_access}), "");
}

}  // namespace
