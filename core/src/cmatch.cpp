#include <cstring>
#include <deque>
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "core/cutil.h"

namespace {

// A pattern range followed by the rest of the pattern; groups splice an alternative in front
// of the rest this way. Every result is memoised per (range, rest, text position), so a
// pattern with many stars or groups costs polynomial time, never exponential.
struct Cont {
    const char* p;
    const char* end;
    const Cont* next;
};

// Position behind the set that starts at p (just after '['), or null when it is not closed.
const char* set_end(const char* p, const char* end) {
    if (p < end && *p == '!')
        ++p;
    while (p < end && *p != ']') {
        if (*p == '\\' && p + 1 < end)
            ++p;
        ++p;
    }
    return p < end ? p + 1 : nullptr;
}

bool in_set(const char* p, const char* close, char ch) {
    bool negate = p < close && *p == '!';
    if (negate)
        ++p;
    const signed char c = static_cast<signed char>(ch);
    bool found = false;
    while (p < close && *p != ']') {
        if (*p == '\\' && p + 1 < close)
            ++p;
        signed char lo = static_cast<signed char>(*p++);
        signed char hi = lo;
        if (p + 1 < close && *p == '-' && p[1] != ']') {
            ++p;
            if (*p == '\\' && p + 1 < close)
                ++p;
            hi = static_cast<signed char>(*p++);
        }
        if (lo > hi)
            std::swap(lo, hi);
        if (c >= lo && c <= hi)
            found = true;
    }
    return found != negate;
}

// Splits the group that starts at p (just after '{') into its alternatives; answers the
// position behind the closing brace, or null for an unbalanced group.
const char* group_split(const char* p, const char* end,
                        std::vector<std::pair<const char*, const char*>>& alts) {
    const char* start = p;
    int depth = 0;
    while (p < end) {
        char c = *p;
        if (c == '\\') {
            p += (p + 1 < end) ? 2 : 1;
            continue;
        }
        if (c == '[') {
            const char* q = set_end(p + 1, end);
            if (!q)
                return nullptr;
            p = q;
            continue;
        }
        if (c == '{') {
            ++depth;
        } else if (c == '}') {
            if (depth == 0) {
                alts.emplace_back(start, p);
                return p + 1;
            }
            --depth;
        } else if (c == ',' && depth == 0) {
            alts.emplace_back(start, p);
            start = p + 1;
        }
        ++p;
    }
    return nullptr;
}

class Matcher {
public:
    Matcher(const char* text, bool first)
        : text_(text), n_(static_cast<long>(std::strlen(text))), first_(first) {}

    // End position in the text of a match of the continuation from s, or -1.
    long match(const char* p, const char* end, const Cont* next, long s) {
        while (p == end) {
            if (!next)
                return s;
            p = next->p;
            end = next->end;
            next = next->next;
        }
        Key key{p, end, next, s, false};
        auto it = memo_.find(key);
        if (it != memo_.end())
            return it->second;
        long r = step(p, end, next, s);
        memo_[key] = r;
        return r;
    }

private:
    struct Key {
        const char* p;
        const char* end;
        const Cont* next;
        long s;
        bool star;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const noexcept {
            std::size_t h = std::hash<const void*>()(k.p);
            h = h * 1000003u ^ std::hash<const void*>()(k.end);
            h = h * 1000003u ^ std::hash<const void*>()(k.next);
            h = h * 1000003u ^ std::hash<long>()(k.s);
            return h * 2u + k.star;
        }
    };

    long step(const char* p, const char* end, const Cont* next, long s) {
        switch (*p) {
        case '?':
            return s < n_ ? match(p + 1, end, next, s + 1) : -1;
        case '*': {
            while (p < end && *p == '*')
                ++p;
            long here = match(p, end, next, s);
            if (first_) {
                // The first star length whose total match is longer than nothing; any later
                // length that matches at all is longer.
                if (here > s)
                    return here;
                long later = s < n_ ? tail(p, end, next, s + 1) : -1;
                return later >= 0 ? later : here;
            }
            return std::max(here, s < n_ ? tail(p, end, next, s + 1) : -1L);
        }
        case '[': {
            const char* close = set_end(p + 1, end);
            if (!close || s >= n_ || !in_set(p + 1, close - 1, text_[s]))
                return -1;
            return match(close, end, next, s + 1);
        }
        case '{': {
            std::vector<std::pair<const char*, const char*>> alts;
            const char* after = group_split(p + 1, end, alts);
            if (!after)
                return -1;
            const Cont* rest = cont(after, end, next);
            long best = -1;
            for (const auto& [a, b] : alts) {
                long r = match(a, b, rest, s);
                if (r < 0)
                    continue;
                if (first_)
                    return r;
                best = std::max(best, r);
            }
            return best;
        }
        case '\\':
            if (p + 1 < end)
                ++p;
            [[fallthrough]];
        default:
            return s < n_ && text_[s] == *p ? match(p + 1, end, next, s + 1) : -1;
        }
    }

    // Over the star lengths that end at k or later: the longest total match, or (with
    // first) the match of the first length that matches. Filled from the text end back, so
    // the depth of recursion does not grow with the length of the text.
    long tail(const char* p, const char* end, const Cont* next, long k) {
        Key key{p, end, next, k, true};
        auto it = memo_.find(key);
        if (it != memo_.end())
            return it->second;
        long j = k;
        while (j < n_ && !memo_.count(Key{p, end, next, j + 1, true}))
            ++j;
        long after = j < n_ ? memo_[Key{p, end, next, j + 1, true}] : -1;
        for (; j >= k; --j) {
            long r = match(p, end, next, j);
            after = first_ ? (r >= 0 ? r : after) : std::max(r, after);
            memo_[Key{p, end, next, j, true}] = after;
        }
        return after;
    }

    const Cont* cont(const char* p, const char* end, const Cont* next) {
        for (const Cont& c : store_)
            if (c.p == p && c.end == end && c.next == next)
                return &c;
        store_.push_back(Cont{p, end, next});
        return &store_.back();
    }

    const char* text_;
    long n_;
    bool first_;
    std::unordered_map<Key, long, KeyHash> memo_;
    std::deque<Cont> store_;
};

}  // namespace

int cMatch(const char* text, const char* pattern, bool first) {
    if (!text || !pattern)
        return 0;
    Matcher m(text, first);
    long r = m.match(pattern, pattern + std::strlen(pattern), nullptr, 0);
    return r > 0 ? static_cast<int>(r) : 0;
}
