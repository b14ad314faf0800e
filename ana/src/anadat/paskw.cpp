#include "ana/paskw.h"

namespace {

const char* const keywords_257[] = {
    "absolute",  "abstract",  "array",     "asm",       "assembler", "begin",
    "cdecl",     "class",     "const",     "constructor", "default", "destructor",
    "dynamic",   "end",       "export",    "exports",   "external",  "far",
    "file",      "forward",   "function",  "implementation", "index", "initialization",
    "inline",    "interface", "label",     "message",   "name",      "near",
    "nodefault", "object",    "of",        "override",  "packed",    "private",
    "procedure", "program",   "property",  "protected", "public",    "published",
    "read",      "record",    "resident",  "set",       "stored",    "type",
    "uses",      "unit",      "var",       "virtual",   "write"};
const char* const keywords_315[] = {
    "and",  "as",   "at",      "case",  "div",     "do",    "downto", "else",   "except",
    "finally", "for", "goto",  "if",    "in",      "inherited", "interrupt", "is", "library",
    "mod",  "nil",  "not",     "on",    "or",      "raise", "repeat", "shl",    "shr",
    "then", "to",   "try",     "until", "while",   "with",  "xor"};

}  // namespace

void gPasKeywordTable::init() {
    int token = 257;
    for (const char* k : keywords_257)
        insert(gString(k), token++);
    token = 315;
    for (const char* k : keywords_315)
        insert(gString(k), token++);
}

bool gPasKeywordTable::insert(const gString& key, const int& value) {
    if (!key.empty() && key.size() < max_len)
        firsts_[key.size()] |= 1u << first_bit(key[0]);
    return gGlobalHash<int>::insert(key, value);
}
