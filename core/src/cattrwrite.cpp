// The attribute writer: layout of containers, shared objects, comments, and the file entry.
#include "core/cattrfile.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <limits>
#include <locale>
#include <sstream>
#include <typeinfo>
#include <sys/stat.h>
#include <unistd.h>

#include "cattrstate.h"
#include "ckernel.h"
#include "core/cattr.h"
#include "core/cattrhash.h"
#include "core/cattspec.h"
#include "core/citer.h"
#include "core/cnumfmt.h"
#include "core/cstd.h"
#include "core/ctype.h"
#include "core/cutil.h"
#include "core/cvop.h"
#include "platform/filewriter.h"
#include "platform/textfile.h"
#include "platform/usersettings.h"
#include "platform/textfile.h"

// Turns objects into attribute text and puts that text into files. A container's write method
// prints its brackets and hands the entries to write_hash(), which comes back to writeobj()
// through write_value() for each value, so nesting is recursion. All levels share the one State
// from attrio::state(): depth, indentation, one-line flag, key path and the objects met so far.
// Each enter() needs its leave(), and the outermost leave() empties the tables.
// init_attrfile_methods() puts the write functions into the standard types, and write2file() sends
// the text of one object through a FileWriter.
int cat::write_indent0 = 2;
// Added for each level below the outermost one, which uses write_indent0: with 2 and 4 the entries
// stand at columns 2, 6 and 10.
int cat::write_indent = 4;

namespace {
// Declared ahead because writes_plain_string() compares a type's write method with this function.
bool write_string(cObj& self, cRef<cObj>& stream);

// The text write_string gives for s on a fresh stream; quoted where it stands in quotes.
std::string plain_string_text(const std::string& s, bool* quoted = nullptr) {
    // escape() gets a copy that it may change, and both the bare and the quoted text are taken
    // from that copy.
    std::string copy = s;
    const bool bare = cat::escape(copy) && copy != "true" && copy != "false";
    if (quoted)
        *quoted = !bare;
    if (bare)
        return copy;
    std::string text;
    // Room for the text and its two quotes; a backslash for each line feed comes on top, so the
    // string may still grow.
    text.reserve(copy.size() + 2);
    text += '"';
    for (char c : copy) {
        // The line feed stays behind its backslash: the three characters a, line feed, b become
        // six, counting both quotes.
        if (c == '\n')
            text += '\\';
        text += c;
    }
    text += '"';
    return text;
}

// True when cat::as_text of o is plain_string_text of its value: a string object written by
// write_string, unwrapped, and no named constant.
bool writes_plain_string(const cObj& o) {
    // The class must match exactly, as a derived one may write itself differently. The write
    // method is compared too, because set_tmember() can replace it while the program runs, and the
    // shortcut would then give another text than as_text().
    if (typeid(o) != typeid(cObjD<std::string>) || !o.type_ptr() ||
        !o.typeflags_of(cObjBase::tf_plain) || o.has_ommap() ||
        o.type().method(cTypeObj::id_write) != kernel::any_fn(&write_string))
        return false;
    // Without a constant map no object can be a named constant. The search goes by the object's
    // address, so an equal string elsewhere does not count.
    const cStdObjects* so = cat::std_objects;
    return !so || !so->constmap || !so->constmap->datamap().findvalref(&o);
}
}  // namespace

namespace attrio {

// ---- tables ----

namespace {
// Must be a power of two, and doubling keeps it one: a hash is turned into a slot number with size
// - 1 as the mask.
constexpr std::size_t min_slots = 64;
// Small tables keep their room; large ones give it back when emptied.
constexpr std::size_t keep_slots = 4096;
}  // namespace

// Linear probing: starts at hash & mask and steps on, round the end if need be, until it meets the
// path or a free slot, where the path would go. The search ends because the table is kept at most
// half full. There must be at least one slot.
std::size_t PathTable::index_of(std::string_view path, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = hash & mask;
    // Entry numbers in the slots count from one, so zero marks a free slot. The stored hash is
    // compared first and spares the text comparison where it differs.
    while (slots_[i].entry &&
           !(slots_[i].hash == hash && text_of(entries_[slots_[i].entry - 1]) == path))
        i = (i + 1) & mask;
    return i;
}

// Doubles the slots and puts each used one back by its stored hash, so no path is hashed again. No
// comparison is needed, as no path has two slots.
void PathTable::grow() const {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? min_slots : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
        if (!o.entry)
            continue;
        std::size_t i = o.hash & mask;
        while (slots_[i].entry)
            i = (i + 1) & mask;
        slots_[i] = o;
    }
}

// Keeps only the segment number and the object. The path text is made in index_pending(), when the
// next find() asks, so values that nothing looks up cost no text.
void PathTable::set(std::uint32_t segment, const cRef<cObj>& obj) {
    // The same entry again right away (a value found bad after all) takes the entry over.
    if (entries_.size() > indexed_ && entries_.back().segment == segment) {
        // Only an entry still outside the index is taken over here. Once it is indexed, the same
        // segment gets a new entry, which index_pending() puts into the old one's slot.
        entries_.back().object = obj;
        return;
    }
    entries_.push_back(Entry{segment, 0, 0, obj});
}

// Brings the entries from indexed_ onward into the hash index, making each path text once at the
// end of text_. keys must still hold the segments that the entries name, so it may not be cleared
// before this has run.
void PathTable::index_pending(const KeyPath& keys) const {
    for (; indexed_ < entries_.size(); ++indexed_) {
        // Keeps the table at most half full: with 32 of 64 slots used, the next entry doubles it
        // to 128, even if its path turns out to be known. With no slots yet, 2 > 0 makes the first
        // 64.
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        Entry& e = entries_[indexed_];
        e.offset = static_cast<std::uint32_t>(text_.size());
        keys.append_path(e.segment, text_);
        e.length = static_cast<std::uint32_t>(text_.size() - e.offset);
        // A view into text_, good only until the next append_path() may move the buffer.
        const std::string_view path = text_of(e);
        const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(path));
        Slot& slot = slots_[index_of(path, hash)];
        if (!slot.entry) {
            slot.hash = hash;
            ++used_;
        }
        // A path set twice keeps its slot, which now names the later entry, so find() gives the
        // object set last.
        slot.entry = static_cast<std::uint32_t>(indexed_ + 1);
    }
}

// Returns null for an unknown path. The pointer leads into entries_, a deque, so it stays good
// while set() adds more at the end, but not beyond clear().
const cRef<cObj>* PathTable::find(std::string_view path, const KeyPath& keys) const {
    index_pending(keys);
    // index_of() needs a slot to start from; with none the mask would wrap round.
    if (slots_.empty())
        return nullptr;
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>()(path));
    const Slot& slot = slots_[index_of(path, hash)];
    return slot.entry ? &entries_[slot.entry - 1].object : nullptr;
}

void PathTable::clear() {
    if (entries_.empty())
        return;
    if (entries_.size() > keep_slots) {
        // Swapping with a temporary gives the memory back, where clear() on a vector or string
        // would keep its capacity.
        std::vector<Slot>().swap(slots_);
        std::deque<Entry>().swap(entries_);
        std::string().swap(text_);
    } else {
        std::fill(slots_.begin(), slots_.end(), Slot());
        entries_.clear();
        text_.clear();
    }
    // Both counts must fall with the entries, or index_pending() would pass over new entries that
    // stand below the old indexed_.
    indexed_ = 0;
    used_ = 0;
}

// A segment names its text by offset and length, not by pointer, since texts_ may move as it
// grows. The offset has to be taken before the text is appended.
void KeyPath::push(std::string_view text) {
    const auto offset = static_cast<std::uint32_t>(texts_.size());
    texts_.append(text);
    add(offset, static_cast<std::uint32_t>(text.size()));
}

// Follows the parent chain twice: once to sum the length, once to fill the space from its end,
// which gives the outer keys first without a list of segments. Each segment brings its own slash:
// a, the index 12 and b give /a/12/b, seven characters.
void KeyPath::append_path(std::uint32_t segment, std::string& out) const {
    // Walked from the inside out, written from the outside in.
    char digits[16];
    std::size_t length = 0;
    for (std::uint32_t s = segment; s != none; s = segments_[s].parent) {
        const Segment& g = segments_[s];
        // For an index, length holds the mark is_index and offset the number itself. It is
        // formatted once here only to count its digits and sign, and again when it is written.
        length += 1 + (g.length != is_index
                           ? g.length
                           : static_cast<std::size_t>(
                                 std::to_chars(digits, digits + sizeof digits,
                                               static_cast<int>(g.offset)).ptr - digits));
    }
    const std::size_t start = out.size();
    // The path goes behind what out already holds; index_pending() relies on this to collect its
    // paths in one string.
    out.resize(start + length);
    char* end = out.data() + out.size();
    for (std::uint32_t s = segment; s != none; s = segments_[s].parent) {
        const Segment& g = segments_[s];
        if (g.length != is_index) {
            end -= g.length;
            std::memcpy(end, texts_.data() + g.offset, g.length);
        } else {
            const char* stop =
                std::to_chars(digits, digits + sizeof digits, static_cast<int>(g.offset)).ptr;
            end -= stop - digits;
            std::memcpy(end, digits, static_cast<std::size_t>(stop - digits));
        }
        *--end = '/';
    }
}

// Made on request and kept while text_valid_ holds. The reference leads to one buffer that the
// next rebuild overwrites, so take a copy to keep a path.
const std::string& KeyPath::text() const {
    if (!text_valid_) {
        text_.clear();
        append_path(top(), text_);
        text_valid_ = true;
    }
    return text_;
}

void KeyPath::clear() {
    // Keys still on the stack need their segments and texts, so clearing waits until they have
    // been popped.
    if (!stack_.empty())
        return;
    kept_ = 0;
    if (segments_.size() > keep_slots) {
        std::vector<Segment>().swap(segments_);
        std::string().swap(texts_);
    } else {
        segments_.clear();
        texts_.clear();
    }
}

namespace {
// Objects are aligned and lie close together: their addresses need mixing.
std::size_t mix(const cObj* obj) {
    // The low bits of aligned addresses are zero: with 16-byte alignment and 64 slots, only 4
    // starting slots would be in use. The shifts bring high bits down and the multiplications
    // carry low bits up.
    std::uint64_t x = reinterpret_cast<std::uintptr_t>(obj);
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdull;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ull;
    x ^= x >> 33;
    return static_cast<std::size_t>(x);
}
}  // namespace

// The slots keep no hash, so each address is mixed again for its new place. The offsets into text_
// stay right, as the texts do not move within it.
void ObjectTable::grow() {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.resize(old.empty() ? min_slots : old.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& o : old) {
        if (!o.obj)
            continue;
        std::size_t i = mix(o.obj) & mask;
        while (slots_[i].obj)
            i = (i + 1) & mask;
        slots_[i] = o;
    }
}

// Enters obj with the path of its first place and returns true. If it is there already, returns
// false and sets found to that first path, a view that holds only until the next insert() or
// clear(). The table keeps a plain pointer and does not hold the object.
bool ObjectTable::insert(const cObj* obj, std::string_view path, std::string_view& found) {
    // Done before the search, so that there is a free slot to end it.
    if ((count_ + 1) * 2 > slots_.size())
        grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = mix(obj) & mask;
    while (slots_[i].obj) {
        if (slots_[i].obj == obj) {
            found = std::string_view(text_).substr(slots_[i].offset, slots_[i].length);
            return false;
        }
        i = (i + 1) & mask;
    }
    slots_[i].obj = obj;
    slots_[i].offset = static_cast<std::uint32_t>(text_.size());
    slots_[i].length = static_cast<std::uint32_t>(path.size());
    text_.append(path);
    ++count_;
    return true;
}

void ObjectTable::clear() {
    if (count_ == 0)
        return;
    // 4096 slots serve up to 2048 objects; a table that grew beyond that is given back.
    if (slots_.size() > keep_slots) {
        std::vector<Slot>().swap(slots_);
        std::string().swap(text_);
    } else {
        for (Slot& slot : slots_)
            slot = Slot();
        text_.clear();
    }
    count_ = 0;
}

// Opens one container level. The depth rests at -1 between texts, so the first call brings it to 0
// and sets the indentation afresh, while deeper calls add to it.
void enter() {
    State& s = state();
    if (++s.depth == 0)
        s.indent = cat::write_indent0;
    else
        s.indent += cat::write_indent;
}

// Closes one level. With steps of 2 and 4, leaving depth 2 takes the indentation from 10 to 6,
// leaving depth 1 sets it to 2, and leaving depth 0 ends the text with 0 and empties the tables.
void leave() {
    State& s = state();
    --s.depth;
    if (s.depth > 0) {
        s.indent -= cat::write_indent;
    } else if (s.depth == 0) {
        s.indent = cat::write_indent0;
    } else {
        // Set, not counted down, so that a surplus leave() cannot push the depth lower and the
        // next enter() still begins a new text.
        s.depth = -1;
        s.indent = 0;
        s.objects.clear();
        // The entries here hold segment numbers, which mean nothing once the keys are cleared, so
        // both go together.
        s.paths.clear();
        s.keys.clear();
    }
}

void push_key(std::string_view text) { state().keys.push(text); }

void push_key(int index) { state().keys.push_index(index); }

// Adds the key's written text as the next path segment. The short ways must give the same text as
// as_text() at the end, or the path would depend on the way taken.
void push_key(const cRef<cObj>& key) {
    // Names and numbers, the common keys, go in without a text made for them.
    if (const std::string* s = cat::value_of<std::string>(key)) {
        const std::string_view name = *s;
        if (name != "true" && name != "false" && cat::is_ident(*s)) {
            state().keys.push(*s);
            return;
        }
        // Other texts are written as the string type's own writer would write them, without a
        // stream made for each.
        if (writes_plain_string(*key)) {
            // The quotes belong to the segment: the key true goes in as six characters.
            state().keys.push(plain_string_text(*s));
            return;
        }
    } else if (const int* i = cat::value_of<int>(key)) {
        state().keys.push_index(*i);
        return;
    }
    state().keys.push(cat::as_text(key));
}

void pop_key() { state().keys.pop(); }

State* make_state() { return new State; }

}  // namespace attrio

// Shifts the indentation while this object lives, and the destructor takes the same amount off. It
// has to be used inside an open container, since the outermost enter() sets the indentation
// instead of adding to it.
cat::DoWriteIndent::DoWriteIndent(int amount) : amount_(amount) { attrio::state().indent += amount_; }

cat::DoWriteIndent::~DoWriteIndent() { attrio::state().indent -= amount_; }

// Gives an empty text, not null, when the member is missing or no string, so callers may read the
// first character unasked. An s there means one line, a w a comment behind the opening bracket.
const char* cat::wformat(const cObj& obj) {
    static const std::string empty;
    // The member is held by its owner; the text stays valid while the owner keeps it.
    cRef<cObj> f = obj.gmember("wformat");
    const std::string* s = cat::value_of<std::string>(f);
    return s ? s->c_str() : empty.c_str();
}

namespace {

// Writes n blanks in pieces of one constant run; zero or less writes nothing. Unformatted write()
// leaves the stream's field width alone.
void blanks(std::ostream& os, int n) {
    static const char spaces[] = "                                ";
    constexpr int chunk = sizeof spaces - 1;
    for (; n > chunk; n -= chunk)
        os.write(spaces, chunk);
    if (n > 0)
        os.write(spaces, n);
}

// True when the text is nothing but white space and complete comments, so that it can stand
// in the text as it is.
bool is_comment_text(const std::string& text) {
    std::istringstream is(text);
    // Opens gettoken() to this function, so that the test goes by the rules of cAttrScanner itself
    // and not by a second set.
    struct Probe : cAttrScanner {
        using cAttrScanner::cAttrScanner;
        using cAttrScanner::gettoken;
    } probe(is);
    probe.return_all(true);
    std::size_t covered = 0;
    cAttrLiteral t;
    while (int code = probe.gettoken(t)) {
        if (code != ATTR_COMMENT && code != ATTR_SPACE)
            return false;
        covered += t.text.size();
    }
    // An unclosed block comment is dropped by the lexer and leaves text uncovered; CRs
    // before LFs are not handed on either.
    std::size_t crs = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i)
        crs += text[i] == '\r' && text[i + 1] == '\n';
    // A five-character line comment ending in CR LF gives four characters from the lexer and one
    // from the CR count, which together cover the text.
    return covered + crs == text.size();
}

// A comment as it goes into the text: kept when it is comment syntax already, else every
// line made a line comment, so the reader never takes it for data.
std::string comment_text(const cObj& obj, bool& has_comment) {
    has_comment = false;
    if (!obj.has_ommap())
        return std::string();
    cRef<cObj> c = obj.omember("//");
    if (cat::is_bad(c))
        return std::string();
    // True from here on, even if a nil, empty or unconvertible comment gives no text: write_hash()
    // then leaves out the blank it would put instead.
    has_comment = true;
    if (c->is_nil())
        return std::string();
    std::string text;
    if (const std::string* s = cat::value_of<std::string>(c)) {
        text = *s;
    } else {
        cObjD<std::string> conv(std::string{});
        if (!conv.convert(*c))
            return std::string();
        text = conv.value();
    }
    if (text.empty() || is_comment_text(text))
        return text;
    // The lines one and two become two line comments. A text that ends in a line feed ends in an
    // empty line comment, and the caller has to supply the line end after it.
    std::string out = " //";
    for (char ch : text) {
        out += ch;
        if (ch == '\n')
            out += "//";
    }
    return out;
}

// Stands right behind the opening bracket and may end in a line comment, which the first line feed
// of write_hash() closes. A one-line container has the format s and so never gets here with text.
void write_container_comment(const cObj& obj, std::ostream& os, const char* format) {
    if (format[0] != 'w')
        return;
    bool has = false;
    std::string text = comment_text(obj, has);
    os << text;
}

// Writes one value with its key on the path. A shared object is entered before its content is
// written, so a reference from inside finds it as well. One object under the keys a and b is
// written in full at a and as #cRef(/a) at b.
void write_value(const cRef<cObj>& key, const cRef<cObj>& value, std::ostream& os) {
    attrio::State& s = attrio::state();
    attrio::push_key(key);
    try {
        // An object with one reference, the entry's own, cannot be met again.
        std::string_view first;
        // The count is tested first, so the path text and the table entry are made for shared
        // objects only.
        if (value->refs() == 1 || s.objects.insert(value.get(), s.keys.text(), first))
            value->writeobj(os);
        else
            os << "#cRef(" << first << ')';
    } catch (const cErr& e) {
        // The key is still on the path for this message. The error is reported and not passed on,
        // so write_hash() goes on with the next entry.
        std::cerr << "cErr during write of container, path='" << s.keys.text() << "':" << std::endl
                  << e.as_string() << std::endl;
    }
    attrio::pop_key();
}

bool is_hidden_key(const cRef<cObj>& key) {
    const std::string* s = cat::value_of<std::string>(key);
    return s && !s->empty() && (*s)[0] == '#';
}

}  // namespace

// Writes the entries between the brackets that the caller puts. A null type or the map type gives
// key and value with a semicolon, another type only values with commas. Entries with a hidden key,
// or with a value that is missing or not writable, are passed over.
bool cAttrHash::write_hash(std::ostream& os, const char* format, cTypeObj* type) const {
    const cAttrHash& hash = *this;
    attrio::State& s = attrio::state();
    const bool keyless = type && type != &cat::type_map();
    const bool multi = (!format || format[0] != 's') && !s.one_line;
    if (multi)
        os << '\n';
    // Puts the flag back on every way out, exceptions included, so that containers after a
    // one-line one get their own form again.
    struct OneLine {
        bool& flag;
        bool old;
        ~OneLine() { flag = old; }
    } one_line{s.one_line, s.one_line};
    // Containers inside take this over: with the flag set, write_container() gives them the format
    // s whatever their own says.
    s.one_line = !multi;
    attrio::enter();
    // The object whose entries these are: a reference to it from inside is written as a
    // reference, never followed into an endless descent.
    if (s.depth == 0 && hash.father()) {
        // The outermost object has the empty path, so a reference to it from inside comes out as
        // #cRef().
        std::string_view ignored;
        s.objects.insert(hash.father(), std::string_view(), ignored);
    }
    bool first = true;
    for (cAttrNode* n = hash.first(); n; n = hash.next(n)) {
        const cRef<cObj>& key = n->key;
        const cRef<cObj>& value = n->valref();
        if (is_hidden_key(key) || !value || !value->is_writable())
            continue;
        if (multi)
            blanks(os, s.indent);
        else if (first && type == &cat::type_set() && value->is_set())
            os.put(' ');  // "<<" would read as one token
        first = false;
        if (!keyless) {
            key->writeobj(os);
            os << "= ";
        }
        // The key goes on the path even where it is not written, so references into vectors and
        // sets have a full path.
        write_value(key, value, os);
        os << (keyless ? ',' : ';');
        bool has_comment = false;
        std::string comment;
        // A comment behind an entry needs the line feed that follows only in the multi-line form.
        // A container with a format other than s leaves its comment to write_container_comment().
        if (multi && (!value->is_container() || cat::wformat(*value)[0] == 's'))
            comment = comment_text(*value, has_comment);
        if (has_comment)
            os << comment;
        else
            os.put(' ');
        if (multi)
            os << '\n';
    }
    // Before the closing blanks, so that the bracket lines up with the entry holding the
    // container: entries at 6, bracket at 2.
    attrio::leave();
    if (multi)
        blanks(os, s.indent);
    return true;
}

// Writes a single attribute outside write_hash(), so its key is not put on the path and no comment
// is added. False means that the stream has failed.
bool cAttr::write_attr(std::ostream& os) const {
    os << key_as_string() << '=';
    getattr()->writeobj(os);
    os << "; ";
    return !os.fail();
}

bool cAttrNode::write(std::ostream& os) const {
    os << key_as_string() << '=';
    value().writeobj(os);
    os << "; ";
    return !os.fail();
}

// ---- write methods of the standard types ----

namespace {

// Returns false before any output if the stream or the object is of the wrong kind. A one-line map
// with a set to 1 comes out as {a= 1; }, a vector of 1 and 2 as [1, 2, ].
bool write_container(cObj& self, cRef<cObj>& stream, char open, char close, cTypeObj* type) {
    std::ostream* os = cat::ostream_of(stream);
    auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(&self);
    if (!os || !m)
        return false;
    // Inside a one-line container the object's own format is set aside, so that neither a line
    // feed nor a comment can break the line.
    const char* f = attrio::state().one_line ? "s" : cat::wformat(self);
    os->put(open);
    write_container_comment(self, *os, f);
    m->datamap().write_hash(*os, f, type);
    os->put(close);
    os->flush();
    return true;
}

}  // namespace

bool cTomMap::m_write(cObj& self, cRef<cObj>& stream) {
    return write_container(self, stream, '{', '}', &cat::type_map());
}

bool cTomVector::m_write(cObj& self, cRef<cObj>& stream) {
    return write_container(self, stream, '[', ']', &cat::type_vector());
}

bool cTomSet::m_write(cObj& self, cRef<cObj>& stream) {
    return write_container(self, stream, '<', '>', &cat::type_set());
}

// Entries with their keys but without brackets, as the null type counts as keyed.
// create_attrset_type() gives this method to the sets of each type it makes.
bool cTomMap::m_write0(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    auto* m = kernel::cast_to<cMapObj, cMapObj, cVectorObj, cSetObj>(&self);
    if (!os || !m)
        return false;
    m->datamap().write_hash(*os, cat::wformat(self), nullptr);
    os->flush();
    return true;
}

// Writes the object's own members, not its entries. An object without any gives an empty text,
// which is no error.
bool cTomOmmap::m_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    if (self.has_ommap())
        self.ommap().write_hash(*os, cat::wformat(self), nullptr);
    os->flush();
    return true;
}

namespace {

// Strings that would read back as something else go in quotes: the words true and false,
// and every text that is no identifier. A line feed gets a backslash, so the quoted text
// stays one token.
bool write_string(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    const std::string* s = cat::value_of<std::string>(self);
    if (!os || !s)
        return false;
    bool quoted = false;
    const std::string text = plain_string_text(*s, &quoted);
    // A bare text takes the stream's field width; a quoted one is put as it is.
    if (quoted)
        os->write(text.data(), static_cast<std::streamsize>(text.size()));
    else
        *os << text;
    return true;
}

// Numbers with the point shown; digits beyond the stream's precision only when the shorter
// text would not read back as the same number.
template <class T>
bool write_floating(cObj& self, cRef<cObj>& stream, const char* suffix) {
    std::ostream* os = cat::ostream_of(stream);
    const T* v = cat::value_of<T>(self);
    if (!os || !v)
        return false;
    // One stream for each thread and number type, set up once. The classic locale gives the
    // decimal point that from_chars() expects.
    thread_local std::ostringstream text = [] {
        std::ostringstream o;
        o.imbue(std::locale::classic());
        o.setf(std::ios_base::showpoint);
        return o;
    }();
    std::string s;
    // Adds a digit until the text reads back as the same number. From precision 6, the double 0.1
    // stops at once with 0.100000, while one third goes on to 16 digits.
    for (std::streamsize p = os->precision();; ++p) {
        text.str(std::string());
        text.precision(p);
        text << *v;
        s = text.str();
        // At max_digits10, 9 for float and 17 for double, the text is exact without a test. NaN is
        // unequal to itself and would never pass the test below.
        if (p >= std::numeric_limits<T>::max_digits10 || *v != *v)
            break;
        T back{};
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), back);
        if (ec == std::errc() && back == *v)
            break;
    }
    *os << s << suffix;
    return !os->bad();
}

bool write_float(cObj& self, cRef<cObj>& stream) { return write_floating<float>(self, stream, "f"); }
bool write_double(cObj& self, cRef<cObj>& stream) { return write_floating<double>(self, stream, ""); }

}  // namespace

// The default stands before the flag because cTomAttspec::setattr() takes FIXED only when a
// default is there. An implied spec writes no flag.
bool cTomAttspec::m_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    auto* spec = dynamic_cast<cAttspec*>(&self);
    if (!os || !spec)
        return false;
    if (spec->is_fixtype() && spec->get_type()) {
        *os << "type=";
        // The name goes through the string writer, so it gets quotes where a bare text would not
        // do.
        cat::make_valobj(spec->get_type()->name())->writeobj(*os);
        *os << "; ";
    }
    if (spec->is_default() && spec->get_default()) {
        *os << "default=";
        spec->get_default()->writeobj(*os);
        *os << "; ";
    }
    if (spec->is_required())
        *os << "flag=#REQUIRED;";
    if (spec->is_fixref())
        *os << "flag=#FIXED;";
    os->flush();
    return true;
}

// Writes the spec map of an attribute-set type without brackets. A type without that map gives an
// empty text and still returns true.
bool cTomAttlist::m_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os || !self.is_type())
        return false;
    auto* specs = dynamic_cast<cMapObj*>(static_cast<cTypeObj&>(self).tmember("attspec").get());
    if (specs)
        specs->datamap().write_hash(*os, cat::wformat(self), nullptr);
    os->flush();
    return true;
}

bool cTomChoice::m_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    if (!os)
        return false;
    cRef<cObj> choices = self.getattr(cat::make_valobj("choices"));
    if (cat::is_void(choices))
        choices = cat::nil();
    choices->writeobj(*os);
    os->flush();
    return true;
}

bool cTomChoiceVal::m_write(cObj& self, cRef<cObj>& stream) {
    std::ostream* os = cat::ostream_of(stream);
    auto* cv = dynamic_cast<cChoiceVal*>(&self);
    if (!os || !cv)
        return false;
    // Runs before valid() and key() are asked. A value that is not valid writes nothing, which
    // counts as success.
    cv->update();
    if (cv->valid())
        cv->key()->writeobj(*os);
    return true;
}

// ---- the file entry ----

namespace {

const char* const header_line1 = "// Platform Orvanta(R), Attributes version 2.0";
const char* const header_line2 = "// Written by the Quillory attribute writer";

// Names the system's reason as the caller's box does, and keeps errno for it.
void cannot_write(const char* name) {
    // Taken at once, since the output below may change errno.
    const int error = errno;
    std::cerr << "Cannot open file for write: " << (name ? name : "");
    if (error != 0)
        std::cerr << ": " << platform::read_error_text(error);
    std::cerr << std::endl;
    errno = error;
}

bool write_to(std::ostream& os, const cObj& obj, bool header) {
    // Keeps digit grouping and decimal commas of the user's locale out of the text.
    os.imbue(std::locale::classic());
    if (header)
        os << header_line1 << '\n' << header_line2 << '\n' << '\n';
    obj.writeobj(os);
    // Comes before the test, so that an error in emptying the buffer still counts.
    os.flush();
    return os.good();
}

}  // namespace

// Returns true only when the text is written and committed. With false, *written may still be
// true: the new file is then in place, but its folder could not be synced. write_settings_file()
// depends on this difference.
bool write2file(const cObj& obj, const char* name, bool header, bool* written) {
    if (written)
        *written = false;
    if (!name || !*name) {
        errno = ENOENT;
        cannot_write(name);
        return false;
    }
    platform::FileWriter writer;
    std::ofstream os;
    // The project and the settings are the user's own: a link to them is written through.
    if (!writer.open(os, name, std::ios_base::out | std::ios_base::trunc,
                     platform::Links::write_through,
                     platform::WriteOptions{.sync = true, .keep_old = true})) {
        // No new file beside the old one (a full disk, no inodes, a quota), or another user's
        // link: the old file is never rewritten in place, where a failure would leave it cut off.
        cannot_write(name);
        return false;
    }
    // A stream that fails by itself sets no errno: the reason is then the generic one.
    errno = 0;
    // commit() is reached only with a text that went out without a stream error.
    if (write_to(os, obj, header) && writer.commit(os)) {
        if (written)
            *written = true;
        return true;
    }
    // Saved before the output below can change it, and put back at the end for the caller.
    const int error = errno;
    if (written)
        *written = writer.written();
    writer.abandon();
    std::cerr << (writer.written() ? "Written, but its folder could not be synced: "
                                   : "Write error in file: ")
              << name << ": " << std::strerror(error != 0 ? error : EIO) << std::endl;
    errno = error;
    return false;
}

// ---- installation ----

namespace {

// Attribute-set types and choice types made by their meta types write and read their
// objects in the attribute text.
bool create_attrset_type(cObj& self) {
    // cTomAttlist::create() gives the new type no write or read member, so both are added once it
    // has succeeded.
    if (!cTomAttlist::create(self))
        return false;
    auto& t = static_cast<cTypeObj&>(self);
    t.set_tmember("write", cat::exe_member(&cTomMap::m_write0));
    t.set_tmember("read", cat::exe_member(&cTomAttrset::m_read));
    return true;
}

bool create_choice_type(cObj& self) {
    if (!cTomChoice::create(self))
        return false;
    auto& t = static_cast<cTypeObj&>(self);
    t.set_tmember("write", cat::exe_member(&cTomChoiceVal::m_write));
    t.set_tmember("read", cat::exe_member(&cTomChoiceVal::m_read));
    return true;
}

}  // namespace

// Must run after cTomAttlist::init(), which also sets create and would put back the plain one
// without the text methods. A null type pointer is passed over.
void cat::init_attrfile_methods(cStdObjects& so) {
    auto install = [](cTypeObj* t, const char* name, cRef<cObj> m) {
        if (t)
            t->set_tmember(name, std::move(m));
    };
    install(so.t_map, "write", cat::exe_member(&cTomMap::m_write));
    install(so.t_map, "read", cat::exe_member(&cTomMap::m_read));
    install(so.t_vector, "write", cat::exe_member(&cTomVector::m_write));
    install(so.t_vector, "read", cat::exe_member(&cTomVector::m_read));
    install(so.t_set, "write", cat::exe_member(&cTomSet::m_write));
    install(so.t_set, "read", cat::exe_member(&cTomSet::m_read));
    // writes_plain_string() tests for this very function, so another string writer here turns its
    // shortcut off.
    install(so.t_string, "write", cat::exe_member(&write_string));
    install(so.t_float, "write", cat::exe_member(&write_float));
    install(so.t_double, "write", cat::exe_member(&write_double));
    install(so.t_attspec, "write", cat::exe_member(&cTomAttspec::m_write));
    install(so.t_attspec, "read", cat::exe_member(&cTomAttspec::m_read));
    install(so.t_attlist, "write", cat::exe_member(&cTomAttlist::m_write));
    install(so.t_attlist, "read", cat::exe_member(&cTomAttlist::m_read));
    install(so.t_attlist, "create", cat::exe_member(&create_attrset_type));
    install(so.t_choice, "write", cat::exe_member(&cTomChoice::m_write));
    install(so.t_choice, "read", cat::exe_member(&cTomChoice::m_read));
    install(so.t_choice, "create", cat::exe_member(&create_choice_type));
    cat::init_intf_type(so);
}

// A file that is in place but not synced counts as success and is told through synced. Only a file
// not placed gives false, with the reason in refusal.
bool write_settings_file(const cObj& obj, const std::string& path, bool header,
                         bool make_folders, const std::string& what, std::string& refusal,
                         bool* synced) {
    if (synced)
        *synced = true;
    // Clears an older error, which would otherwise be given as the reason; if none is set later,
    // EIO stands in.
    errno = 0;
    bool placed = false;
    // If the folders cannot be made, no write is tried and placed stays false, so the refusal
    // below gives the folder error.
    if ((!make_folders || platform::make_settings_folders(path)) &&
        write2file(obj, path.c_str(), header, &placed))
        return true;
    const int error = errno != 0 ? errno : EIO;
    if (placed) {
        if (synced)
            *synced = false;
        return true;
    }
    refusal = "Could not write the " + what + " file '" + path +
              "': " + platform::read_error_text(error) + ".";
    return false;
}
