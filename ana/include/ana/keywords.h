// Keyword entries: the text-unit keywords that the project defines, the @-commands of the
// comment and script languages, and the document variables.
#pragma once

#include <bitset>

#include <map>
#include <vector>

#include "ana/dbtables.h"
#include "baslen/gstring.h"
#include "core/cref.h"

// A source pattern as the keyword table keeps it; shared by all unit keywords of it.
class gSrcPattern : public cShared {
public:
    gSrcPattern() = default;
    gSrcPattern(const gSrcPattern&) = delete;
    gSrcPattern& operator=(const gSrcPattern&) = delete;
    virtual ~gSrcPattern() = default;

    int idspec = 0;
    int slspec = 0;
    gString slsep;
    std::map<gString, gString> attrs;
};

class gKwd : public cShared {
public:
    enum kinds { kw_unit = 0, kw_text = 1, kw_subentry = 2, kw_command = 3 };

    // An @-command entry.
    explicit gKwd(int command_token) : kind(kw_command), token(command_token) {}
    gKwd(const gString& word, int word_kind, const gString& seps, const gString& sub,
         const cRef<gSrcPattern>& pat)
        : name(word), kind(word_kind), separators(seps), subentry(sub), pattern(pat) {}
    gKwd(const gKwd&) = delete;
    gKwd& operator=(const gKwd&) = delete;
    virtual ~gKwd() = default;

    gString name;
    int kind;
    gString separators;
    int token = 0;
    gString subentry;
    cRef<gSrcPattern> pattern;
};

// Text-unit keywords, rebuilt from the project settings ("ana": "srcpat_unit",
// "srcpat_subentry") by reload at the start of an analysis; the first definition of a word
// wins. The reset after a run only empties the table: nothing reads it until the next reload.
class gUEKeywordTable : public gGlobalHash<cRef<gKwd>> {
public:
    void reset() override;
    void reload();
    bool insert(const gString& key, const cRef<gKwd>& value) override;
    // No key is longer, and every key starts with one of these characters: most texts a
    // keyword could start are told apart by the two.
    std::size_t longest() const { return longest_; }
    bool may_start(char c) const { return first_chars_.test(static_cast<unsigned char>(c)); }

private:
    std::size_t longest_ = 0;
    std::bitset<256> first_chars_;
};

// The @-commands with their grammar tokens (257 to 333); filled by init, kept by reset.
class gCommandTable : public gGlobalHash<cRef<gKwd>> {
public:
    void init() override;
    void reset() override {}
};
class gDocCommandTable : public gCommandTable {};
class gQlkCommandTable : public gCommandTable {};

// The document variables ("$name" ...), each with the value 0; filled by init, kept by reset.
class gDocVarTable : public gGlobalHash<int> {
public:
    void init() override;
    void reset() override {}
};

// Every word of the @-command table, in its order (the words that gCommandTable::init enters).
std::vector<gString> command_words();

extern gUEKeywordTable gUEKeywords;
extern gQlkCommandTable& gQlkCommands;
extern gDocCommandTable& gDocCommands;
extern gDocVarTable gDocVars;
