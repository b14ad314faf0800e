// Attribute paths: one text names an entry deep inside a tree of objects ("a/b/3"), read
// with the tokens of the attribute text format.
#include <iostream>
#include <sstream>
#include <vector>

#include "core/cattr.h"
#include "core/cattrfile.h"
#include "core/cmap.h"
#include "core/ctrace.h"
#include "core/ctype.h"
#include "core/cvop.h"

namespace {

// Finds and changes entries deep in a tree of objects by a slash-separated text. PathScan cuts the
// text into tokens, and key_of turns a token into a key. getattrp steps down the tree while it
// scans, whereas both setattrp forms let read_path collect the keys before apply_path touches an
// object, so a malformed path changes nothing. The form that takes one text reads path, operator
// and value in turn from a single scanner, so read_path must stop right behind the operator for
// scan_obj to go on there.
cTracer catlex("catlex", 3);

// A key object from one token: a number, a string or a name, of a type with keys.
bool key_of(const cAttrLiteral& t, cRef<cObj>& key) {
    cRef<cObj> k;
    // Separators, operators and the end token fall to the default case of read_stdtype and fail
    // here; key then stays as it was.
    if (!cat::read_stdtype(t.token, t.text, k) || !k || !k->type().is_keytype())
        return false;
    key = k;
    return true;
}

bool is_operator(int code) {
    return code == '=' || code == ATTR_PLUS_ASSIGN || code == ATTR_SHIFT_LEFT ||
           code == ATTR_AND_ASSIGN;
}

// A one-line reader over a path text; its errors go to the global error handler. In a path
// "//" is two separators, not the start of a comment.
struct PathScan {
    explicit PathScan(const std::string& text) : is(text), scan(is) { scan.set_oneline(); }

    struct Scan : cAttrScan {
        explicit Scan(std::istream& s) : cAttrScan(s, false) { take_comments_ = false; }

        void next(cAttrLiteral& t) {
            cSetTmp<bool> keep;
            return_com(true, &keep);
            int code = gettok(t);
            while (code == ATTR_COMMENT && t.text.find("//") == std::string::npos)
                code = gettok(t);  // a block comment
            if (code != ATTR_COMMENT)
                return;
            // Go on right behind the first slash of the line comment.
            std::size_t slash = t.text.find('/');
            unsigned line = t.line, column = t.column;
            for (std::size_t i = 0; i < slash; ++i) {
                if (t.text[i] == '\n') {
                    ++line;
                    column = 0;
                } else {
                    ++column;
                }
            }
            // For "a//b" the scanner returns "//b" as one comment at position 1. slash is 0, so
            // reading restarts at position 2 and the second slash comes as a token of its own,
            // which read_path refuses as a duplicate.
            reset(t.position + static_cast<unsigned>(slash) + 1, line, column + 1);
            t.token = '/';
            t.text.assign(1, '/');
        }
    };

    // Must be declared before scan, which is built on this stream.
    std::istringstream is;
    Scan scan;

    void next(cAttrLiteral& t) { scan.next(t); }
    void send(const std::string& text) {
        scan.errs(cAttrScan::ASR_FAILED) << text;
        scan.send();
    }
};

// Reads the keys of a path and the token that ends it.
bool read_path(PathScan& p, std::vector<cRef<cObj>>& keys, cAttrLiteral& ending, bool need_op) {
    keys.clear();
    cAttrLiteral cur;
    p.next(cur);
    // Separators left over from the entry before, when one text holds several.
    while (cur.token == ';' || cur.token == ',')
        p.next(cur);
    if (cur.token == '/')
        p.next(cur);
    p.next(ending);
    // Nothing but the end: success without keys. The text form of setattrp stops on it, and
    // apply_path turns it into false.
    if (cur.token == 0 && ending.token == 0)
        return true;
    for (;;) {
        cRef<cObj> key;
        if (!key_of(cur, key)) {
            p.send("ERROR in setattrp: Bad no-key entry: " + cur.text);
            return false;
        }
        // For "a/b/3" the keys become a, b and 3, and ending is the end token.
        keys.push_back(key);
        catlex << *key << std::endl;
        if (ending.token == 0) {
            if (!need_op)
                return true;
            p.send("ERROR in setattrp: Operator and value missed ");
            return false;
        }
        // ending keeps the operator for apply_path; no token behind it has been read yet.
        if (is_operator(ending.token))
            return true;
        if (ending.token != '/') {
            p.send("ERROR in setattrp: Separator / or operator expected, bad entry: " + ending.text);
            return false;
        }
        p.next(cur);
        p.next(ending);
        if (cur.token == '/') {
            p.send("ERROR in setattrp:  Bad final or duplicate /");
            return false;
        }
    }
}

std::string path_text(const std::vector<cRef<cObj>>& keys, std::size_t upto) {
    std::ostringstream os;
    for (std::size_t i = 0; i <= upto && i < keys.size(); ++i) {
        os << '/';
        keys[i]->writeobj(os);
    }
    return os.str();
}

bool failed(const cRef<cObj>& o) { return !o || cat::is_bad(o); }

bool apply_path(PathScan& p, cObj& self, const std::vector<cRef<cObj>>& keys,
                const cAttrLiteral& op, const cRef<cObj>& value, bool force) {
    if (keys.empty() || !value)
        return false;
    const int code = op.token;
    const bool add_map = code == ATTR_PLUS_ASSIGN && value->type_ptr() == &cat::type_map();
    // These two operators change the object that the whole path names, so the last key is walked
    // too; the others set the last key in its parent. "a/b=5" walks a and sets b there, while
    // ATTR_PLUS_ASSIGN on "a/b" walks a and b and adds to b.
    const bool all_keys = code == ATTR_PLUS_ASSIGN || code == ATTR_SHIFT_LEFT;
    // Missing steps are made on the way, except when appending or when adding something other than
    // a map, which need an existing target.
    const bool may_create = !all_keys || add_map;
    const std::size_t walk = all_keys ? keys.size() : keys.size() - 1;

    cRef<cObj> cur(self);
    for (std::size_t i = 0; i < walk; ++i) {
        cur = may_create ? cur->getattr_force(keys[i], force) : cur->getattr(keys[i]);
        if (failed(cur)) {
            if (may_create)
                p.send("Call of setattrp with not existing path: " + path_text(keys, i));
            else
                p.send("Call of setattrp with operator '" + op.text +
                       "' is not allowed in case of not existing path: " + path_text(keys, i));
            return false;
        }
    }
    switch (code) {
    case ATTR_PLUS_ASSIGN:
        return cur->add(*value);
    case ATTR_SHIFT_LEFT:
        return cur->append(value);
    case ATTR_AND_ASSIGN:
        return cur->setattr(keys.back(), value);
    // Also reached with token 0, when setattrp got a bare path and a separate value.
    default:
        return cur->copyitem(keys.back(), value, false);
    }
}

}  // namespace

cRef<cObj> cObj::getattrp(const std::string& path) const {
    catlex << "getattrp" << std::endl << path << std::endl;
    PathScan p(path);
    cAttrLiteral cur, ahead;
    p.next(cur);
    if (cur.token == '/')
        p.next(cur);
    p.next(ahead);
    cRef<cObj> o(const_cast<cObj&>(*this));
    for (;;) {
        cRef<cObj> key;
        if (!key_of(cur, key)) {
            std::cerr << "ERROR in call of getattrp, path '" << path << "', bad entry: " << cur.text
                      << std::endl;
            return cat::bad();
        }
        catlex << *key << std::endl;
        // The last key's result goes back as getattr gave it; a missing step before it gives
        // badfind, and a malformed path gives bad.
        if (ahead.token == 0)
            return o->getattr(key);
        o = o->getattr(key);
        if (!o || o.get() == cat::badfind().get())
            return cat::badfind();
        p.next(cur);
        p.next(ahead);
        if (cur.token == '/' && ahead.token == 0) {
            std::cerr << "ERROR in call of getattrp, path '" << path << "'  Wrong final / "
                      << std::endl;
            return cat::bad();
        }
    }
}

bool cObj::setattrp(const std::string& path, const cRef<cObj>& value, bool force) {
    PathScan p(path);
    std::vector<cRef<cObj>> keys;
    cAttrLiteral ending;
    if (!read_path(p, keys, ending, false))
        return false;
    return apply_path(p, *this, keys, ending, value, force);
}

// Applies the entries one by one. A bad path ends the run at once, while a bad value or a failed
// change makes the result false and reading goes on. Entries applied before stay.
bool cObj::setattrp(const std::string& text, bool force) {
    PathScan p(text);
    bool result = true;
    std::vector<cRef<cObj>> keys;
    for (;;) {
        cAttrLiteral op;
        if (!read_path(p, keys, op, true))
            return false;
        if (op.token == 0)
            return result;
        // scan_obj can report an error and still return 0, for example for a missing delimiter, so
        // the error count is compared too.
        const unsigned before = p.scan.errcount();
        cRef<cObj> value;
        int last = 0;
        int status = p.scan.scan_obj(value, &last);
        if (status == -1)
            return result;
        catlex << op.text << ' ';
        if (value)
            catlex << *value;
        catlex << std::endl;
        if (status != 0 || p.scan.errcount() != before)
            result = false;
        else if (!apply_path(p, *this, keys, op, value, force))
            result = false;
    }
}

void cObj::append_dissection(const std::string& text, char separator) {
    if (text.empty())
        return;
    std::istringstream is(text);
    std::string piece;
    // "a,,b," with a comma gives a, an empty string and b; a separator at the end adds no piece.
    while (std::getline(is, piece, separator))
        append(cat::make_valobj(piece));
}

void cMapObj::append_keys(const std::string& text, char separator) {
    if (text.empty() || type_ptr() == &cat::type_vector())
        return;
    std::istringstream is(text);
    std::string piece;
    while (std::getline(is, piece, separator)) {
        cAttr a = (*this)[piece];
        // Only a key that is not there gets nil; a value already present is kept.
        if (a.getattr().get() == cat::badfind().get())
            a = cat::nil();
    }
}
