/*
 * Sends trace output to shared, named streams that are switched on and off by a text setting.
 * cSetTracing parses that text into pattern settings in the registry, then has each registered
 * tracer look up its own best match again. A tracer keeps the resulting stream list, so writing
 * through it needs only a test of enabled_ and no search. Streams are found by name among the live
 * ones, so settings and tracers naming the same target share one stream.
 */
#include "core/ctrace.h"

#include <fcntl.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "core/cobj.h"
#include "platform/filewriter.h"
#include "platform/heldfolder.h"

namespace {

// The live streams. Made with the first stream and deleted with the last, so it never
// depends on the order of destruction at exit.
std::vector<cTraceStream*>* live_streams = nullptr;

struct cTraceSetting : public cShared {
    std::string pattern;
    bool on = false;
    cTracer::StreamList streams;
};

struct TraceRegistry {
    std::vector<cTracer*> tracers;
    std::vector<cRef<cTraceSetting>> settings;
};

// Made on first use. A tracer built at static construction makes it first, so it outlives
// every such tracer.
TraceRegistry& registry() {
    static TraceRegistry r;
    return r;
}

}  // namespace

// --- cTraceStream ---------------------------------------------------------------------

cTraceStream::cTraceStream(const std::string& name) : name_(name.empty() ? "cerr" : name) {
    if (name_ == "cerr") {
        // A separate ostream over the console's buffer: deleting it later leaves std::cerr itself
        // untouched.
        stream_ = new std::ostream(std::cerr.rdbuf());
    } else if (name_ == "cout") {
        stream_ = new std::ostream(std::cout.rdbuf());
    } else {
        auto* file = new std::ofstream;
        // O_APPEND without O_TRUNC keeps what earlier runs wrote to the file.
        const int fd = platform::open_at(name_, O_WRONLY | O_CREAT | O_APPEND, 0666);
        if (platform::open_stream(*file, fd, std::ios_base::out | std::ios_base::app)) {
            stream_ = file;
        } else {
            // The fallback keeps the file's name in name_, so later get() calls for that name
            // share this stream and do not try the file again while it lives.
            delete file;
            stream_ = new std::ostream(std::cerr.rdbuf());
            *stream_ << "cTraceStream: open failed: " << name_ << std::endl;
        }
    }
    if (!live_streams)
        live_streams = new std::vector<cTraceStream*>;
    // The list holds plain pointers and owns nothing, so the destructor must take each stream out
    // again.
    live_streams->push_back(this);
}

cTraceStream::~cTraceStream() {
    auto& v = *live_streams;
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
    if (v.empty()) {
        delete live_streams;
        live_streams = nullptr;
    }
    // No flush: a console stream's buffer may be gone already at exit, and a file stream
    // flushes itself when it closes.
    delete stream_;
}

cRef<cTraceStream> cTraceStream::get(const std::string& name) {
    // The same default as in the constructor; without it an empty name would never match the
    // stored "cerr".
    const std::string& n = name.empty() ? std::string("cerr") : name;
    if (live_streams)
        for (cTraceStream* s : *live_streams)
            if (s->name_ == n)
                return cRef<cTraceStream>(*s);
    return cRef<cTraceStream>(new cTraceStream(n));
}

// --- cTracer --------------------------------------------------------------------------

cTracer::cTracer(const std::string& ident, int flags) : ident_(ident), flags_(flags) {
    TraceRegistry& r = registry();
    // Settings made before this tracer existed apply at once; being listed in the registry lets
    // later cSetTracing calls reach it.
    take_setting();
    r.tracers.push_back(this);
}

cTracer::~cTracer() {
    auto& t = registry().tracers;
    t.erase(std::remove(t.begin(), t.end(), this), t.end());
}

cTracer::cTracer(const cTracer&) = default;
cTracer& cTracer::operator=(const cTracer&) = default;

cTracer& cTracer::operator<<(std::ostream& (*manip)(std::ostream&)) {
    if (enabled_)
        for (const auto& s : strlist_)
            manip(s->stream());
    return *this;
}

// The longest pattern that is a prefix of ident_ wins. For ident_ "core.io", with "core" on and
// "core.io" off, the lengths are 4 and 7, so the tracer is off.
void cTracer::take_setting() {
    const cTraceSetting* best = nullptr;
    for (const auto& s : registry().settings)
        if (ident_.compare(0, s->pattern.size(), s->pattern) == 0 &&
            (!best || s->pattern.size() > best->pattern.size()))
            best = s.get();
    // The old list lives until the new one is in place: a stream still in use stays open.
    StreamList old;
    old.swap(strlist_);
    if (best && best->on)
        strlist_ = best->streams;
    enabled_ = !strlist_.empty();
}

// --- settings -------------------------------------------------------------------------

namespace {

// Keeps empty parts: "a,,b" gives "a", "" and "b", and an empty string gives one empty part.
std::vector<std::string> split(const std::string& s, const char* separators) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i <= s.size()) {
        std::size_t j = s.find_first_of(separators, i);
        if (j == std::string::npos)
            j = s.size();
        parts.push_back(s.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// Handles one item such as "+net-net.dns:cout,log.txt": "net" goes on with both streams and
// "net.dns" goes off. The first colon ends the patterns, so stream names may contain '+' or '-',
// but pattern names may not.
void apply_item(TraceRegistry& r, const std::string& item) {
    std::size_t colon = item.find(':');
    std::string patterns = item.substr(0, colon);
    std::string streams = colon == std::string::npos ? "" : item.substr(colon + 1);
    if (streams.empty())
        streams = "cerr";

    std::size_t i = 0;
    while (i < patterns.size()) {
        bool on = true;
        if (patterns[i] == '+' || patterns[i] == '-') {
            on = patterns[i] == '+';
            ++i;
        }
        std::size_t j = patterns.find_first_of("+-", i);
        if (j == std::string::npos)
            j = patterns.size();
        std::string name = patterns.substr(i, j - i);
        i = j;
        if (name.empty())
            continue;

        cTraceSetting* setting = nullptr;
        // A pattern has at most one setting, so a later mention replaces the earlier one, streams
        // included.
        for (auto& s : r.settings)
            if (s->pattern == name)
                setting = s.get();
        if (!setting) {
            r.settings.emplace_back(new cTraceSetting);
            setting = r.settings.back().get();
        }
        setting->streams.clear();
        setting->pattern = name;
        setting->on = on;
        // An empty part, as after the comma in "cout,", becomes "cerr" in get().
        if (on)
            for (const std::string& s : split(streams, ","))
                setting->streams.push_back(cTraceStream::get(s));
    }
}

}  // namespace

void cSetTracing(const std::string& text) {
    TraceRegistry& r = registry();
    // Text that starts with a sign amends the current settings; other text replaces them, so empty
    // text turns tracing off.
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos || (text[first] != '+' && text[first] != '-'))
        r.settings.clear();
    for (const std::string& item : split(text, " \t"))
        if (!item.empty())
            apply_item(r, item);
    // Done after all items are applied. Until here the tracers hold their old streams, so a file
    // named again is found live and not reopened.
    for (cTracer* t : r.tracers)
        t->take_setting();
}

cTracer& cTracer::operator<<(const cObj& object) {
    if (enabled_) {
        // Formatted once, so writeobj runs a single time however many streams there are.
        std::ostringstream os;
        object.writeobj(os);
        for (const auto& s : strlist_)
            s->stream() << os.str();
    }
    return *this;
}
