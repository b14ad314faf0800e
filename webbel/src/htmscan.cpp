/*
 * Turns the text pieces the scanner matches into elements and hands them to the parser through
 * htm_token_value. A tag is built up in current_tag_: tag_start sets its type and empties the
 * attributes, attr_text and attr_meta add to them, and tag_end delivers a copy. owns_word_ records
 * that an element was put there, so wrap can free one the parser has not taken.
 */
#include "webbel/htmscan.h"

#include "htm_tokens.h"
#include "webbel/htmmsg.h"
#include "webbel/htmstrscan.h"

namespace {

// The element is deleted only when decref returns true, so one still referenced elsewhere stays.
void drop(gHtmSDE* e) {
    if (e && e->decref())
        delete e;
}

}  // namespace

htm_scan_base::htm_scan_base()
    : current_tag_(gHtmTag(Htm::tag_types().get("unknown"), true, gString())),
      comment_return_(0) {}

htm_scan_base::~htm_scan_base() {
    wrap();
}

int htm_scan_base::wrap() {
    // The parser clears the word when it takes a value, so an element left there is unclaimed.
    if (owns_word_)
        drop(htm_token_value.element);
    htm_token_value.element = nullptr;
    owns_word_ = false;
    return 1;
}

namespace {
// The table never drops a type: the one of unknown tags is looked up once.
const cRef<gHtmTagType>& unknown_tag_type() {
    static const cRef<gHtmTagType> type = Htm::tag_types().get("unknown");
    return type;
}
}  // namespace

void htm_scan_base::reset() {
    gScanBase::reset();
    current_tag_.type = unknown_tag_type();
    current_tag_.opening = true;
    current_tag_.attr.clear();
    comment_return_ = 0;
}

void htm_scan_base::set_source(const gSrcFile& file, int at_line) {
    infile_ = file;
    line_ = at_line;
}

// owns_word_ stays set here; the next wrap then finds a null element, which drop ignores.
gHtmSDE* htm_scan_base::take_value() {
    gHtmSDE* e = htm_token_value.element;
    htm_token_value.element = nullptr;
    return e;
}

int htm_scan_base::deliver(gHtmSDE* e) {
    // Frees an element still unclaimed before its pointer is overwritten, which would leak it.
    wrap();
    htm_token_value.element = e;
    owns_word_ = true;
    return htm_tokens::ELEMENT;
}

void htm_scan_base::tag_start(const char* name, int length, bool is_opening) {
    gString written(name, static_cast<unsigned>(length));
    current_tag_.type = Htm::tag_types().get(written);
    current_tag_.opening = is_opening;
    current_tag_.attr.clear();
    if (current_tag_.undefined())
        error(Msg::warning, Htm::msg_undefined_tag, written);
}

int htm_scan_base::tag_end() {
    return deliver(new gHtmSDETag(static_cast<const gHtmTag&>(current_tag_)));
}

void htm_scan_base::attr_text(const char* text, int length) {
    // Made in place: a clone of a passing text would be the same.
    current_tag_.attr.push_back(
        cRef<gHtmSDE>(new gHtmSDEText(gString(text, static_cast<unsigned>(length)))));
}

void htm_scan_base::attr_meta(const char* text, int length) {
    cRef<gHtmSDE> e(make_meta(text, length));
    current_tag_.add_attribute(*e);
}

int htm_scan_base::text_element(const char* text, int length) {
    return deliver(new gHtmSDEText(gString(text, static_cast<unsigned>(length))));
}

int htm_scan_base::comment_piece(const char* text, int length) {
    return deliver(new gHtmSDECmt(gString(text, static_cast<unsigned>(length))));
}

int htm_scan_base::meta_element(const char* text, int length) {
    return deliver(make_meta(text, length));
}

// The caller owns the returned element. An unknown keyword is reported and comes back as ordinary
// text, so what was written is not lost.
gHtmSDE* htm_scan_base::make_meta(const char* text, int length) {
    gString written(text, static_cast<unsigned>(length));
    auto* meta = new gHtmSDEMeta(written);
    if (!meta->undefined())
        return meta;
    delete meta;
    error(Msg::error, Htm::msg_undefined_meta, written);
    return new gHtmSDEText(written);
}

// The cast keeps byte 0xff at 255, so it cannot be mistaken for the negative EOF.
int gHtmScan::read_char() {
    char c;
    return text_.read(&c, 1) == 1 ? static_cast<unsigned char>(c) : EOF;
}
