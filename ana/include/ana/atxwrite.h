// Writing ATX text: commands with parameters and text blocks, the file head, and escaping
// of free text. Structural commands go on lines of their own.
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <streambuf>
#include <vector>

#include "ana/names.h"
#include "baslen/gstring.h"

// The one format version.
inline constexpr const char* atx_version = "QL_10";

// "@name<p1><p2>..." without a line end; parameters are written as given.
void atx_cmd(std::ostream& os, const char* name, std::initializer_list<gString> params = {});
// "@name<p1>...{text}" and a line feed.
void atx_block(std::ostream& os, const char* name, std::initializer_list<gString> params,
               const gString& text);
// "@verinfo<QL_10>\n".
void atx_verinfo(std::ostream& os);
// "@outfile<name>\n"; the name is escaped when asked.
void atx_outfile(std::ostream& os, const gString& name, bool escape);
// A file name taken from a script or a setting names a file inside the output folder: not
// absolute and without a ".." component.
bool stays_inside_folder(const gString& name);
// The parts of a relative name between its separators ("/" or "\\"), empty ones kept.
std::vector<std::string> path_parts(const gString& name);
// "@xe<bookmark><><text><><><>\n": an index entry of a unit head, text escaped.
void atx_index_entry(std::ostream& os, const gString& bookmark, const gString& text);

// The text without the headings that show nothing: an "@hdline{}" whose text is only white
// space, with the "@hdltoc{}" before it when that is empty as well, each with the line end
// after it. Such a heading would be an empty heading and a blank line of the contents.
gString without_empty_headings(const gString& text);

// Text held until it can be written. All but the block being filled go to an unnamed
// temporary file in the temporary folder (TMPDIR), so that the tree of a large project does
// not sit in memory while the head before it is made; blocks stay in memory when no such
// file can be made or written.
class gAtxBlockBuf : public std::streambuf {
public:
    static constexpr std::size_t block_size = 256 * 1024;

    gAtxBlockBuf() = default;
    gAtxBlockBuf(const gAtxBlockBuf&) = delete;
    gAtxBlockBuf& operator=(const gAtxBlockBuf&) = delete;
    ~gAtxBlockBuf() override;

    // Writes the text held so far to os; sets os's badbit when the temporary file cannot be
    // read back.
    void write_to(std::ostream& os);
    std::size_t size() const;

protected:
    int_type overflow(int_type ch) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    // Makes room for more text: the full block goes to the file or stays in memory.
    void next_block();

    std::unique_ptr<char[]> block_;
    std::vector<std::unique_ptr<char[]>> held_;
    std::FILE* file_ = nullptr;
    std::size_t spilled_ = 0;
    bool spill_failed_ = false;
};
