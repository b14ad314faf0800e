/*
 * Expands words as a shell would, so a pattern like *.c reads folders; WRDE_NOCMD turns command
 * substitution into an error.
 */
#include <wordexp.h>

int form_wordexp(const char* words) {
    wordexp_t w;
    return wordexp(words, &w, WRDE_NOCMD);  // want: wordexp
}
