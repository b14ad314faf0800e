// Whether a file that a run left under its real name is whole, as far as its kind tells.
#pragma once

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "testsupport.h"

namespace testsupport {

inline std::string lower_case(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Whether a file that stands under its name is whole, as far as its kind tells: RTF groups
// balanced and closed, an HTML page to its end, a master or section file to its end mark.
inline bool whole(const std::string& path) {
    const std::string text = testsupport::read_file(path);
    const std::string ext = std::filesystem::path(path).extension().string();
    if (ext == ".rtf") {
        int depth = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\\')
                ++i;
            else if (text[i] == '{')
                ++depth;
            else if (text[i] == '}')
                --depth;
        }
        const std::size_t last = text.find_last_not_of(" \r\n\t");
        return depth == 0 && last != std::string::npos && text[last] == '}';
    }
    // The keyword index is a fragment with no end of its own, as are the pages tests write.
    const std::string file = std::filesystem::path(path).filename().string();
    const bool fragment = file.rfind("page", 0) == 0 ||
                          (file.size() > 8 && file.compare(file.size() - 8, 8, "_idx.htm") == 0);
    if (ext == ".htm" && !fragment)
        return lower_case(text).find("</html") != std::string::npos;
    if (ext == ".atc")
        return text.size() >= 7 && text.compare(text.size() - 7, 7, "@e_atc\n") == 0;
    if (ext == ".atx")
        return text.size() >= 7 && text.compare(text.size() - 7, 7, "@e_atx\n") == 0;
    return true;
}

// The files below dir that stand under their real names cut short.
inline std::vector<std::string> cut_files_below(const std::string& dir) {
    std::vector<std::string> cut;
    if (std::filesystem::exists(dir))
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
            if (e.is_regular_file() && !whole(e.path().string()))
                cut.push_back(e.path().string());
    return cut;
}

// The regular files below a folder, by their path in it, with their bytes.
using Files = std::map<std::string, std::string>;

inline Files files_below(const std::string& dir) {
    Files files;
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(dir, ec), end; !ec && it != end;
         it.increment(ec))
        if (it->is_regular_file())
            files[it->path().string().substr(dir.size())] = testsupport::read_file(it->path());
    return files;
}

// What became of an earlier manual after a run ended: each of its files is still there byte
// for byte, or replaced by a whole one (its bytes those of `whole`, a complete run's), or gone
// where may_go lets it; a file that was not there before is a complete run's. Answers the
// files that are none of these, each with what became of it.
inline std::vector<std::string> unsound_files(
    const Files& earlier, const Files& now, const Files& whole,
    const std::function<bool(const std::string&)>& may_go = nullptr) {
    std::vector<std::string> unsound;
    auto is_whole = [&whole](const std::string& name, const std::string& bytes) {
        const auto w = whole.find(name);
        return w != whole.end() && w->second == bytes;
    };
    for (const auto& [name, bytes] : earlier) {
        const auto n = now.find(name);
        if (n == now.end()) {
            if (!may_go || !may_go(name))
                unsound.push_back(name + ": gone");
        } else if (n->second != bytes && !is_whole(name, n->second)) {
            unsound.push_back(name + ": neither the earlier file nor a whole one");
        }
    }
    for (const auto& [name, bytes] : now)
        if (!earlier.count(name) && !is_whole(name, bytes))
            unsound.push_back(name + ": new, and not a whole one");
    return unsound;
}

// How a manual that stands in a folder differs from an earlier one: the files that are not
// the earlier ones byte for byte, and, unless files may be missing (a write that failed
// leaves none), those that are gone; "" when none.
inline std::string differences(const Files& earlier, const Files& now, bool may_miss) {
    std::string diff;
    for (const auto& [name, bytes] : now) {
        const auto was = earlier.find(name);
        if (was == earlier.end())
            diff += name + ": not in the earlier manual\n";
        else if (was->second != bytes)
            diff += name + ": differs (" + std::to_string(bytes.size()) + " bytes, were " +
                    std::to_string(was->second.size()) + ")\n";
    }
    if (!may_miss)
        for (const auto& [name, bytes] : earlier)
            if (!now.count(name))
                diff += name + ": gone\n";
    return diff;
}

// The phases a run can be ended in, as the tables of run ends name them.
enum class Phase { clearing, analysis, htm, rtf, hlp };

inline const char* name_of(Phase p) {
    switch (p) {
    case Phase::clearing: return "Clearing";
    case Phase::analysis: return "Analysis";
    case Phase::htm: return "Htm";
    case Phase::rtf: return "Rtf";
    case Phase::hlp: return "Hlp";
    }
    return "";
}

inline bool is_output(Phase p) { return p == Phase::htm || p == Phase::rtf || p == Phase::hlp; }

}  // namespace testsupport
