// Named tracers. A tracer writes nothing until a tracing setting (cSetTracing) switches it
// on and names its streams: the standard output ("cout"), the standard error ("cerr") or
// files, which are opened in append mode and shared by every tracer that names them.
#pragma once

#include <list>
#include <ostream>
#include <string>
#include <type_traits>

#include "core/cref.h"

class cObj;

// One output stream of the tracers, shared by name.
class cTraceStream : public cShared {
public:
    explicit cTraceStream(const std::string& name);
    ~cTraceStream();
    cTraceStream(const cTraceStream&) = delete;
    cTraceStream& operator=(const cTraceStream&) = delete;

    const std::string& name() const { return name_; }
    std::ostream& stream() const { return *stream_; }

    // The live stream of that name, or a new one ("" means "cerr").
    static cRef<cTraceStream> get(const std::string& name);

private:
    std::string name_;
    std::ostream* stream_;
};

class cTracer {
public:
    using StreamList = std::list<cRef<cTraceStream>>;

    // Off and without streams until the settings in force say otherwise.
    cTracer(const std::string& ident, int flags);
    ~cTracer();
    // A copy is not registered: later settings do not reach it.
    cTracer(const cTracer& other);
    cTracer& operator=(const cTracer& other);

    explicit operator bool() const { return enabled_; }
    void enable(bool on) { enabled_ = on; }
    void initenabled() { enabled_ = !strlist_.empty(); }

    StreamList& strlist() { return strlist_; }
    std::string& ident() { return ident_; }
    int& indent() { return indent_; }
    int flags() const { return flags_; }
    void flags(int f) { flags_ = f; }

    template <class T, std::enable_if_t<!std::is_base_of_v<cObj, T>, int> = 0>
    cTracer& operator<<(const T& value) {
        if (enabled_)
            for (const auto& s : strlist_)
                s->stream() << value;
        return *this;
    }
    // An object goes out in the attribute text format.
    cTracer& operator<<(const cObj& object);
    cTracer& operator<<(std::ostream& (*manip)(std::ostream&));

    // Takes the stream list of the setting whose pattern is the longest beginning of the
    // name; enabled exactly when that gives streams.
    void take_setting();

private:
    StreamList strlist_;
    std::string ident_;
    bool enabled_ = false;
    int indent_ = 0;
    int flags_;
};

// Raises a tracer's indent for its lifetime.
class cTraceIndent {
public:
    explicit cTraceIndent(cTracer& t) : tracer_(t) { ++tracer_.indent(); }
    ~cTraceIndent() { --tracer_.indent(); }
    cTraceIndent(const cTraceIndent&) = delete;
    cTraceIndent& operator=(const cTraceIndent&) = delete;
    void inc() const { ++tracer_.indent(); }
    void dec() const { --tracer_.indent(); }

private:
    cTracer& tracer_;
};

// Replaces the tracing settings by the text, or adds to them when the text starts with '+'
// or '-'; then every registered tracer takes its setting anew. Items are separated by
// blanks: "pat1+pat2-pat3:stream1,stream2"; without streams an item means "cerr".
void cSetTracing(const std::string& text);
