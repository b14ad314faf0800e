// The public headers of real C libraries as scripts/deps installs them, each with the short
// macro table that a user of the library writes, and the project that reads one set in place:
// shared by the analyses of tests/realheaders and the benchmark of bench/.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "qlpedits.h"

namespace realheaders {

struct HeaderSet {
    const char* name;
    const char* package;
    // Folders with a pattern of file names each ("*.h", or names separated by ";").
    std::vector<std::pair<std::string, std::string>> inputs;
    // One macro a line: NAME or NAME() (with an argument list), then "remove", "params" or
    // "declaration" (the call is a declaration of its own, with a ";" or a body after it).
    const char* macros;
    // Files left out, by the start of their name: headers of other projects bundled in.
    std::vector<std::string> left_out = {};
    // Macros that clang is given, so that it reads the sections that the reader reads.
    std::vector<std::string> clang_defines = {};
    bool cplusplus = false;  // clang reads the set as C++
    // Files, by name, that clang reads only where a header of the set includes them: a list of
    // macro calls that the header around it defines (FreeType's error codes), which alone is a
    // syntax error whose recovery takes in the next file's first declaration.
    std::vector<std::string> clang_not_alone = {};
    // Definitions beside the headers: ".cc" and ".cpp" files, each a translation unit of its
    // own for clang, and files of inline definitions (".inl") that the headers include.
    bool with_sources = false;
};

// Whether a file of a set is a source that a compiler builds alone.
inline bool is_source(const std::string& file) {
    return file.ends_with(".cc") || file.ends_with(".cpp") || file.ends_with(".cxx");
}

// Every documentation comment that clang reads is read: "/**" and "///" comments as text
// units, any other comment right before its element or after it on its line as its text,
// with "!" a frame character too ("/*!", "//!", "/*!<"). The one-letter keywords of the
// example are left out: "@c", "@p" and "@e" are markup in these comments, not unit heads.
inline const wholerun::QlpEdits every_documentation_comment = [] {
    wholerun::QlpEdits edits = {
        {"spt_3slash= false;", "spt_3slash= true;"},
        {"          spt_2star= {\n",
         "          spt_3slash= {\n              kwd= []; \n              attr= {\n              }; \n"
         "              idspec= 0; \n              slspec= 0; \n              slsep= \"\"; \n          }; \n"
         "          spt_2star= {\n"},
        {"cpp_frame= \"/*|<\";", "cpp_frame= \"/*|<!\";"},
        {"prio= [4, 4, 3, 3, 2, 1, 1, 0, ];", "prio= [4, 4, 3, 3, 2, 1, 1, 1, ];"}};
    for (const char* k : {"c", "f", "m", "e", "p", "t", "v", "u", "x"})
        edits.push_back({std::string(", [\"@") + k + "\", \"\", ], ]", ", ]"});
    return edits;
}();

inline const char* const zlib_macros = R"(
ZEXTERN remove
ZEXPORT remove
ZEXPORTVA remove
)";

inline const char* const sqlite_macros = R"(
SQLITE_API remove
SQLITE_CDECL remove
SQLITE_APICALL remove
SQLITE_STDCALL remove
SQLITE_CALLBACK remove
SQLITE_SYSAPI remove
SQLITE_DEPRECATED remove
SQLITE_EXPERIMENTAL remove
)";

inline const char* const libxml2_macros = R"(
XMLPUBFUN remove
XMLPUBVAR remove
XMLCALL remove
XMLCDECL remove
XML_DEPRECATED remove
LIBXML_ATTR_FORMAT() remove
LIBXML_ATTR_ALLOC_SIZE() remove
)";

// No GIT_CALLBACK: the reader takes the name out of the macro around the declarator.
inline const char* const libgit2_macros = R"(
GIT_EXTERN() params
GIT_BEGIN_DECL remove
GIT_END_DECL remove
GIT_DEPRECATED remove
)";

inline const char* const sdl2_macros = R"(
DECLSPEC remove
SDLCALL remove
SDL_INLINE remove
SDL_FORCE_INLINE remove
SDL_DEPRECATED remove
SDL_UNUSED remove
SDL_PRINTF_FORMAT_STRING remove
SDL_SCANF_FORMAT_STRING remove
SDL_PRINTF_VARARG_FUNC() remove
SDL_SCANF_VARARG_FUNC() remove
SDL_WPRINTF_VARARG_FUNC() remove
SDL_IN_BYTECAP() remove
SDL_INOUT_Z_CAP() remove
SDL_OUT_Z_CAP() remove
SDL_OUT_CAP() remove
SDL_OUT_BYTECAP() remove
SDL_OUT_Z_BYTECAP() remove
)";

inline const char* const libyaml_macros = R"(
YAML_DECLARE() params
)";

inline const char* const pulseaudio_macros = R"(
PA_C_DECL_BEGIN remove
PA_C_DECL_END remove
PA_GCC_PURE remove
PA_GCC_CONST remove
PA_GCC_MALLOC remove
PA_GCC_DEPRECATED remove
PA_GCC_NORETURN remove
PA_GCC_SENTINEL remove
PA_GCC_UNUSED remove
PA_GCC_ALLOC_SIZE() remove
PA_GCC_ALLOC_SIZE2() remove
PA_GCC_PRINTF_ATTR() remove
)";

inline const char* const mbedtls_macros = R"(
MBEDTLS_DEPRECATED remove
MBEDTLS_PSA_DEPRECATED remove
MBEDTLS_CHECK_RETURN remove
MBEDTLS_CHECK_RETURN_CRITICAL remove
MBEDTLS_CHECK_RETURN_TYPICAL remove
MBEDTLS_CHECK_RETURN_OPTIONAL remove
MBEDTLS_PRINTF_ATTRIBUTE() remove
)";

inline const char* const freetype_macros = R"(
FT_EXPORT() params
FT_BEGIN_HEADER remove
FT_END_HEADER remove
FT_DEPRECATED_ATTRIBUTE remove
)";

inline const char* const lzma_macros = R"(
LZMA_API() params
LZMA_API_IMPORT remove
LZMA_API_CALL remove
lzma_nothrow remove
lzma_attr_pure remove
lzma_attr_const remove
lzma_attr_warn_unused_result remove
)";

inline const char* const libusb_macros = R"(
LIBUSB_CALL remove
LIBUSB_PACKED remove
LIBUSB_DEPRECATED_FOR() remove
)";

inline const char* const zstd_macros = R"(
ZSTDLIB_API remove
ZSTDLIB_STATIC_API remove
ZSTD_DEPRECATED() remove
ZDICTLIB_API remove
ZDICTLIB_STATIC_API remove
ZDICT_DEPRECATED() remove
ZSTDERRORLIB_API remove
)";

inline const char* const jsonc_macros = R"(
JSON_EXPORT remove
JSON_C_CONST_FUNCTION() params
)";

inline const char* const vulkan_macros = R"(
VKAPI_ATTR remove
VKAPI_CALL remove
VKAPI_PTR remove
)";

// jpeg_common_fields stands for the fields that both master structs begin with.
inline const char* const libjpeg_macros = R"(
EXTERN() params
jpeg_common_fields remove
)";

inline const char* const xkbcommon_macros = R"(
XKB_EXPORT remove
)";

inline const char* const libdrm_macros = R"(
DRM_PRINTFLIKE() remove
)";

// No table entry can stand for PNG_EXPORT(ordinal, type, name, args): the macro writes the
// whole declaration.
inline const char* const libpng_macros = R"(
PNGAPI remove
PNG_IMPEXP remove
PNG_FUNCTION() params
PNG_NORETURN remove
PNG_ALLOCATED remove
PNG_DEPRECATED remove
PNG_PRIVATE remove
PNG_RESTRICT remove
)";

inline const char* const libevent_macros = R"(
EVENT2_EXPORT_SYMBOL remove
EVENT2_CORE_EXPORT_SYMBOL remove
EV_CHECK_FMT() remove
EV_NORETURN remove
)";

inline const char* const fmt_macros = R"(
FMT_API remove
FMT_BEGIN_NAMESPACE remove
FMT_END_NAMESPACE remove
FMT_BEGIN_EXPORT remove
FMT_END_EXPORT remove
FMT_MODULE_EXPORT remove
FMT_MODULE_EXPORT_BEGIN remove
FMT_MODULE_EXPORT_END remove
FMT_BEGIN_DETAIL_NAMESPACE remove
FMT_END_DETAIL_NAMESPACE remove
FMT_CONSTEXPR remove
FMT_CONSTEXPR20 remove
FMT_CONSTEXPR_CHAR_TRAITS remove
FMT_INLINE remove
FMT_NOEXCEPT remove
FMT_NORETURN remove
FMT_NODISCARD remove
FMT_DEPRECATED remove
FMT_CONSTEVAL remove
FMT_GCC_VISIBILITY_HIDDEN remove
)";

inline const char* const tinyxml2_macros = R"(
TINYXML2_LIB remove
)";

inline const char* const alsa_macros = R"(
ATTRIBUTE_UNUSED remove
)";

inline const char* const dbus_macros = R"(
DBUS_EXPORT remove
DBUS_PRIVATE_EXPORT remove
DBUS_BEGIN_DECLS remove
DBUS_END_DECLS remove
DBUS_DEPRECATED remove
DBUS_MALLOC remove
DBUS_ALLOC_SIZE() remove
DBUS_ALLOC_SIZE2() remove
DBUS_GNUC_DEPRECATED remove
)";

inline const char* const gobject_macros = R"(
GLIB_AVAILABLE_ENUMERATOR_IN_2_70 remove
GLIB_AVAILABLE_ENUMERATOR_IN_2_74 remove
GLIB_AVAILABLE_IN_2_30 remove
GLIB_AVAILABLE_IN_2_34 remove
GLIB_AVAILABLE_IN_2_36 remove
GLIB_AVAILABLE_IN_2_38 remove
GLIB_AVAILABLE_IN_2_40 remove
GLIB_AVAILABLE_IN_2_42 remove
GLIB_AVAILABLE_IN_2_44 remove
GLIB_AVAILABLE_IN_2_46 remove
GLIB_AVAILABLE_IN_2_54 remove
GLIB_AVAILABLE_IN_2_60 remove
GLIB_AVAILABLE_IN_2_62 remove
GLIB_AVAILABLE_IN_2_66 remove
GLIB_AVAILABLE_IN_2_68 remove
GLIB_AVAILABLE_IN_2_70 remove
GLIB_AVAILABLE_IN_2_72 remove
GLIB_AVAILABLE_IN_2_74 remove
GLIB_AVAILABLE_IN_ALL remove
GLIB_AVAILABLE_MACRO_IN_2_44 remove
GLIB_AVAILABLE_MACRO_IN_2_62 remove
GLIB_AVAILABLE_MACRO_IN_2_66 remove
GLIB_AVAILABLE_MACRO_IN_2_70 remove
GLIB_AVAILABLE_MACRO_IN_2_74 remove
GLIB_DEPRECATED remove
GLIB_DEPRECATED_ENUMERATOR_IN_2_26 remove
GLIB_DEPRECATED_IN_2_36 remove
GLIB_DEPRECATED_IN_2_58 remove
GLIB_DEPRECATED_MACRO_IN_2_32 remove
GLIB_DEPRECATED_TYPE_IN_2_36 remove
GLIB_DEPRECATED_TYPE_IN_2_54 remove
GOBJECT_VAR remove
G_BEGIN_DECLS remove
G_END_DECLS remove
G_GNUC_BEGIN_IGNORE_DEPRECATIONS remove
G_GNUC_END_IGNORE_DEPRECATIONS remove
G_GNUC_EXTENSION remove
G_GNUC_CONST remove
G_GNUC_PURE remove
G_GNUC_NULL_TERMINATED remove
G_GNUC_UNUSED remove
GLIB_DEPRECATED_FOR() remove
GLIB_DEPRECATED_IN_2_32_FOR() remove
GLIB_DEPRECATED_IN_2_54_FOR() remove
GLIB_DEPRECATED_IN_2_68_FOR() remove
GLIB_DEPRECATED_MACRO_IN_2_32_FOR() remove
GLIB_DEPRECATED_MACRO_IN_2_58_FOR() remove
)";

inline const char* const googletest_macros = R"(
GTEST_API_ remove
GTEST_ATTRIBUTE_UNUSED_ remove
GTEST_ATTRIBUTE_NO_SANITIZE_MEMORY_ remove
GTEST_ATTRIBUTE_NO_SANITIZE_ADDRESS_ remove
GTEST_ATTRIBUTE_NO_SANITIZE_HWADDRESS_ remove
GTEST_ATTRIBUTE_NO_SANITIZE_THREAD_ remove
GTEST_NO_INLINE_ remove
GTEST_NO_TAIL_CALL_ remove
GTEST_LOCK_EXCLUDED_() remove
GTEST_EXCLUSIVE_LOCK_REQUIRED_() remove
GTEST_MUST_USE_RESULT_ remove
GTEST_ATTRIBUTE_PRINTF_() remove
GTEST_DISABLE_MSC_WARNINGS_PUSH_() remove
GTEST_DISABLE_MSC_WARNINGS_POP_() remove
GTEST_DISABLE_MSC_DEPRECATED_PUSH_() remove
GTEST_DISABLE_MSC_DEPRECATED_POP_() remove
GTEST_INTENTIONAL_CONST_COND_PUSH_() remove
GTEST_INTENTIONAL_CONST_COND_POP_() remove
GTEST_INTERNAL_DEPRECATED() remove
GTEST_INTERNAL_ATTRIBUTE_MAYBE_UNUSED remove
GTEST_CHECK_() remove
GTEST_DECLARE_bool_() declaration
GTEST_DECLARE_int32_() declaration
GTEST_DECLARE_string_() declaration
GTEST_DEFINE_bool_() declaration
GTEST_DEFINE_int32_() declaration
GTEST_DEFINE_string_() declaration
GTEST_DECLARE_STATIC_MUTEX_() declaration
GTEST_DEFINE_STATIC_MUTEX_() declaration
TEST() declaration
TEST_F() declaration
TEST_P() declaration
)";

inline const char* const googlemock_macros = R"(
GTEST_API_ remove
GTEST_LOCK_EXCLUDED_() remove
GTEST_EXCLUSIVE_LOCK_REQUIRED_() remove
GTEST_DISABLE_MSC_WARNINGS_PUSH_() remove
GTEST_DISABLE_MSC_WARNINGS_POP_() remove
GTEST_ATTRIBUTE_UNUSED_ remove
GTEST_MUST_USE_RESULT_ remove
GMOCK_MAYBE_5046_ remove
GTEST_DEFINE_STATIC_MUTEX_() declaration
GMOCK_DECLARE_bool_() declaration
GMOCK_DECLARE_int32_() declaration
GMOCK_DECLARE_string_() declaration
GMOCK_DEFINE_bool_() declaration
GMOCK_DEFINE_int32_() declaration
GMOCK_DEFINE_string_() declaration
GMOCK_DECLARE_KIND_() declaration
MATCHER() declaration
MATCHER_P() declaration
)";

inline const char* const spdlog_macros = R"(
SPDLOG_API remove
SPDLOG_INLINE remove
SPDLOG_NOEXCEPT remove
SPDLOG_CONSTEXPR remove
SPDLOG_CONSTEXPR_FUNC remove
SPDLOG_FINAL remove
SPDLOG_FMT_RUNTIME() params
SPDLOG_FMT_STRING() params
)";

inline const char* const glm_macros = R"(
GLM_FUNC_DECL remove
GLM_FUNC_QUALIFIER remove
GLM_CONSTEXPR remove
GLM_INLINE remove
GLM_NEVER_INLINE remove
GLM_CUDA_FUNC_DEF remove
GLM_CUDA_FUNC_DECL remove
GLM_DEFAULT remove
GLM_DEFAULT_CTOR remove
GLM_EXPLICIT remove
GLM_STATIC_ASSERT() remove
GLM_ALIGNED_TYPEDEF() remove
)";

inline const std::vector<HeaderSet>& header_sets() {
    static const std::vector<HeaderSet> sets = {
        {"zlib", "zlib1g-dev", {{"/usr/include", "zlib.h;zconf.h"}}, zlib_macros},
        {"sqlite3", "libsqlite3-dev", {{"/usr/include", "sqlite3.h;sqlite3ext.h"}}, sqlite_macros},
        {"libxml2", "libxml2-dev", {{"/usr/include/libxml2/libxml", "*.h"}}, libxml2_macros},
        {"libgit2", "libgit2-dev",
         {{"/usr/include", "git2.h"}, {"/usr/include/git2", "*.h"}, {"/usr/include/git2/sys", "*.h"}},
         libgit2_macros},
        // The OpenGL, GLES and EGL headers are Khronos', bundled in.
        {"SDL2", "libsdl2-dev", {{"/usr/include/SDL2", "*.h"}}, sdl2_macros, {"SDL_opengl", "SDL_egl"}},
        {"libyaml", "libyaml-dev", {{"/usr/include", "yaml.h"}}, libyaml_macros},
        {"PulseAudio", "libpulse-dev", {{"/usr/include/pulse", "*.h"}}, pulseaudio_macros},
        {"mbed TLS", "libmbedtls-dev", {{"/usr/include/mbedtls", "*.h"}, {"/usr/include/psa", "*.h"}},
         mbedtls_macros},
        {"FreeType", "libfreetype-dev",
         {{"/usr/include/freetype2", "ft2build.h"},
          {"/usr/include/freetype2/freetype", "*.h"},
          {"/usr/include/freetype2/freetype/config", "*.h"}},
         freetype_macros, {}, {}, false, {"fterrdef.h"}},
        {"liblzma", "liblzma-dev", {{"/usr/include", "lzma.h"}, {"/usr/include/lzma", "*.h"}}, lzma_macros},
        {"libusb", "libusb-1.0-0-dev", {{"/usr/include/libusb-1.0", "libusb.h"}}, libusb_macros},
        {"zstd", "libzstd-dev", {{"/usr/include", "zstd.h;zdict.h;zstd_errors.h"}}, zstd_macros, {},
         {"ZSTD_STATIC_LINKING_ONLY", "ZDICT_STATIC_LINKING_ONLY"}},
        {"json-c", "libjson-c-dev", {{"/usr/include/json-c", "*.h"}}, jsonc_macros},
        {"Vulkan", "libvulkan-dev", {{"/usr/include/vulkan", "*.h"}, {"/usr/include/vk_video", "*.h"}},
         vulkan_macros},
        {"libjpeg", "libjpeg62-turbo-dev",
         {{"/usr/include", "jpeglib.h;jmorecfg.h;jerror.h;jpegint.h"},
          {"/usr/include/x86_64-linux-gnu", "jconfig.h"}},
         libjpeg_macros},
        {"libxkbcommon", "libxkbcommon-dev", {{"/usr/include/xkbcommon", "*.h"}}, xkbcommon_macros},
        // The kernel's interface and the library's own; the drivers' headers are left out.
        {"libdrm", "libdrm-dev",
         {{"/usr/include", "xf86drm.h;xf86drmMode.h"}, {"/usr/include/libdrm", "drm.h;drm_mode.h;drm_fourcc.h"}},
         libdrm_macros},
        {"libpng", "libpng-dev", {{"/usr/include/libpng16", "png.h;pngconf.h;pnglibconf.h"}}, libpng_macros},
        {"libevent", "libevent-dev", {{"/usr/include/event2", "*.h"}}, libevent_macros},
        // clang is given the namespace macros empty, as the table removes them.
        {"fmt", "libfmt-dev", {{"/usr/include/fmt", "*.h"}}, fmt_macros, {},
         {"FMT_BEGIN_NAMESPACE=", "FMT_END_NAMESPACE=", "FMT_BEGIN_DETAIL_NAMESPACE=", "FMT_END_DETAIL_NAMESPACE="}, true},
        {"tinyxml2", "libtinyxml2-dev", {{"/usr/include", "tinyxml2.h"}}, tinyxml2_macros, {}, {}, true},
        // The library's headers without the kernel's ("sound/"), which it includes.
        {"ALSA", "libasound2-dev", {{"/usr/include/alsa", "*.h"}}, alsa_macros},
        // The headers stop a file included alone: clang is given the library's own switch.
        {"dbus", "libdbus-1-dev",
         {{"/usr/include/dbus-1.0/dbus", "*.h"}, {"/usr/lib/x86_64-linux-gnu/dbus-1.0/include/dbus", "dbus-arch-deps.h"}},
         dbus_macros, {}, {"DBUS_COMPILATION"}},
        // C++ with their definitions: sources that a compiler builds alone, and headers of
        // inline definitions. The files that include every source are left out.
        {"googletest", "libgtest-dev",
         {{"/usr/include/gtest", "*.h"},
          {"/usr/include/gtest/internal", "*.h"},
          {"/usr/src/googletest/googletest/src", "*.cc;*.h"}},
         googletest_macros, {"gtest-all", "gtest_main"}, {}, true, {}, true},
        {"googlemock", "libgmock-dev",
         {{"/usr/include/gmock", "*.h"}, {"/usr/include/gmock/internal", "*.h"},
          {"/usr/src/googletest/googlemock/src", "*.cc"}},
         googlemock_macros, {"gmock-all", "gmock_main"}, {}, true, {}, true},
        // The sinks of other platforms and services are left out: their headers are not there.
        // clang reads it as the package's compiled library, as the reader reads the first branch
        // of "#ifdef SPDLOG_COMPILED_LIB": each "-inl.h" then includes its header.
        {"spdlog", "libspdlog-dev",
         {{"/usr/include/spdlog", "*.h"}, {"/usr/include/spdlog/details", "*.h"}, {"/usr/include/spdlog/sinks", "*.h"},
          {"/usr/include/spdlog/cfg", "*.h"}},
         spdlog_macros,
         {"tcp_client-windows", "udp_client-windows", "windows_include", "msvc_sink", "wincolor_sink", "android_sink",
          "qt_sinks", "mongo_sink", "systemd_sink", "syslog_sink", "win_eventlog_sink"},
         {"SPDLOG_COMPILED_LIB"}, true, {}, true},
        // The core types and functions: declarations in ".hpp", definitions in the ".inl" that
        // each includes at its end.
        {"glm", "libglm-dev",
         {{"/usr/include/glm", "common.hpp;exponential.hpp;geometric.hpp;vector_relational.hpp"},
          {"/usr/include/glm/detail",
           "type_vec2.hpp;type_vec2.inl;func_common.inl;func_exponential.inl;func_geometric.inl;"
           "func_vector_relational.inl"}},
         glm_macros, {}, {}, true, {"*.inl"}, true},
        {"GObject", "libglib2.0-dev",
         {{"/usr/include/glib-2.0/gobject", "*.h"}, {"/usr/lib/x86_64-linux-gnu/glib-2.0/include", "glibconfig.h"}},
         gobject_macros, {}, {"GOBJECT_COMPILATION"}},
    };
    return sets;
}

inline const HeaderSet& header_set(const std::string& name) {
    const auto& sets = header_sets();
    return *std::find_if(sets.begin(), sets.end(), [&](const HeaderSet& s) { return s.name == name; });
}

inline std::string trimmed(const std::string& s) {
    const std::size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos)
        return std::string();
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// The project's cppmacros group of a set's macro lines.
inline std::string macro_table(const char* macros) {
    std::string entries;
    std::string text = macros;
    std::size_t from = 0;
    while (from < text.size()) {
        std::size_t nl = text.find('\n', from);
        if (nl == std::string::npos)
            nl = text.size();
        const std::string line = trimmed(text.substr(from, nl - from));
        from = nl + 1;
        if (line.empty())
            continue;
        const std::size_t blank = line.find(' ');
        std::string name = line.substr(0, blank);
        const std::string action = trimmed(line.substr(blank));
        const bool params = name.size() > 2 && name.compare(name.size() - 2, 2, "()") == 0;
        if (params)
            name.resize(name.size() - 2);
        entries += "      " + name + "= cppmacro(" + name + (params ? " 1 " : " 0 ") +
                   (action == "params" ? "2" : action == "declaration" ? "0" : "1") +
                   (action == "declaration" ? " 1" : " 0") + "); \n";
    }
    return "  cppmacros= {\n" + entries + "  }; \n";
}

inline std::vector<std::string> matching_files(const std::string& folder, const std::string& pattern) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    // Names, or "*.ext" for every file of that extension.
    std::size_t from = 0;
    while (from <= pattern.size()) {
        std::size_t semi = pattern.find(';', from);
        if (semi == std::string::npos)
            semi = pattern.size();
        const std::string piece = pattern.substr(from, semi - from);
        from = semi + 1;
        if (piece.starts_with("*.")) {
            if (fs::is_directory(folder))
                for (const auto& e : fs::directory_iterator(folder))
                    if (e.is_regular_file() && e.path().extension() == piece.substr(1))
                        out.push_back(e.path().string());
        } else if (const std::string name = folder + "/" + piece; fs::is_regular_file(name)) {
            out.push_back(name);
        }
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The installed files of a set, and the project's file groups that name them.
struct SetFiles {
    std::vector<std::string> files;
    long bytes = 0;
    std::string groups;  // the entries of the project's file list
};

inline SetFiles set_files(const HeaderSet& set) {
    namespace fs = std::filesystem;
    SetFiles out;
    int entry = 0;
    for (const auto& [folder, pattern] : set.inputs) {
        std::string names;
        for (const std::string& f : matching_files(folder, pattern)) {
            const std::string name = fs::path(f).filename().string();
            bool left_out = false;
            for (const std::string& prefix : set.left_out)
                left_out = left_out || name.rfind(prefix, 0) == 0;
            if (left_out)
                continue;
            out.files.push_back(f);
            out.bytes += static_cast<long>(fs::file_size(f));
            names += (names.empty() ? "" : ";") + name;
        }
        if (!names.empty())
            out.groups += "      \"" + std::to_string(entry++) + "\"= {\n          path= \"" + folder +
                          "\"; \n          files= \"" + names + "\"; \n      }; \n";
    }
    return out;
}

// The bundled example's project text made a project of the set: its file groups (of
// set_files), its macro table, "/**" comments read as text units, and a member's comment after
// it on its line ("/**<" or "///<") a plain comment. The first text not found, empty when all
// edits were made.
inline std::string make_set_project(std::string& qlp, const HeaderSet& set, const std::string& groups) {
    return wholerun::apply_qlp_edits(
        qlp, wholerun::qlp_edits(
                 {{{"gen_unit= 11;", "gen_unit= 511;"}},
                  wholerun::two_star_units,
                  wholerun::comment_after_ranked,
                  {{"      \"0\"= {\n          path= src; \n          files= \"*.h;*.pas\"; \n      }; \n",
                    groups},
                   {"  atc_title=", macro_table(set.macros) + "  atc_title="}}}));
}

}  // namespace realheaders
