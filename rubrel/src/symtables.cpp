/*
 * Keeps the names and properties of the RTF control words and of the meta symbols that start with
 * a dollar sign, and turns names into numbers and back. A number is the index of a row in one of
 * two constant tables, so the number a lookup returns can be given straight to the property
 * functions. Names are found through two indexes built at compile time; numbers out of range are
 * mapped to a nameless row. The lookups find nothing while filled_ is false, so callers get the
 * shared table object from symbols(), which calls fill() when it makes it.
 */
#include "rubrel/symtables.h"

#include "baslen/nameindex.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// One control word. Its number is not stored here: it is the position of the row in word_rows, and
// the same value that an entry's symbol() gives to word_class_of().
struct WordRow {
    // Spelled with its backslash but without the "\*" prefix, and lookup compares with this
    // spelling alone. A word without a name needs "" and not null, because string_view and
    // std::string may not be made from a null pointer.
    const char* keyword;
    // Each row with true here has class 0 and kind 3, but the reverse does not hold: \footnote has
    // class 0 and kind 3 too and is written without the prefix.
    bool destination;  // written with "\*" in front
    // Compared with the RTF::class_ constants. \trowd shares class 3 with \pard and not class 7
    // with \row, so the class alone does not set it apart from paragraph words; that is why
    // effect_of() in the stream asks for \trowd by number.
    int word_class;
    // Does not follow from the class: within class 4, \plain has 0, \fs has 1 and \b has 2. The
    // rows use the values 0 to 3.
    int kind;
};

// Row n must stay at index n, as the number behind each row shows. A row put in before \par would
// move it from 377 to 378, and the words after it likewise, so the cw_ constants would name the
// wrong words. Rows beyond control_word_count do not compile, while missing ones would be
// zero-filled at the end and have null keywords. A new word therefore needs its row, its number
// and the count changed together.
constexpr WordRow word_rows[RTF::control_word_count] = {
    {"", false, 6, 3},  // 0
    {"{", false, 5, 3},  // 1
    {"}", false, 5, 3},  // 2
    {"\\rtf", false, 0, 1},  // 3
    {"\\ansi", false, 1, 0},  // 4
    {"\\mac", false, 1, 0},  // 5
    {"\\pc", false, 1, 0},  // 6
    {"\\pca", false, 1, 0},  // 7
    {"\\deff", false, 1, 1},  // 8
    {"\\deflang", false, 1, 1},  // 9
    {"\\fnil", false, 1, 0},  // 10
    {"\\froman", false, 1, 0},  // 11
    {"\\fswiss", false, 1, 0},  // 12
    {"\\fmodern", false, 1, 0},  // 13
    {"\\fscript", false, 1, 0},  // 14
    {"\\fdecor", false, 1, 0},  // 15
    {"\\ftech", false, 1, 0},  // 16
    {"\\fbidi", false, 1, 0},  // 17
    {"\\fcharset", false, 1, 1},  // 18
    {"\\falt", false, 0, 3},  // 19
    {"\\fprq", false, 1, 1},  // 20
    {"\\panose", true, 0, 3},  // 21
    {"\\fname", true, 0, 3},  // 22
    {"\\sectd", false, 2, 0},  // 23
    {"\\endhere", false, 2, 0},  // 24
    {"\\binfsxn", false, 2, 1},  // 25
    {"\\binsxn", false, 2, 1},  // 26
    {"\\ds", false, 2, 1},  // 27
    {"\\pnseclvl", true, 0, 3},  // 28
    {"\\sectunlocked", false, 2, 0},  // 29
    {"\\sbknone", false, 2, 0},  // 30
    {"\\sbkcol", false, 2, 0},  // 31
    {"\\sbkpage", false, 2, 0},  // 32
    {"\\sbkeven", false, 2, 0},  // 33
    {"\\sbkodd", false, 2, 0},  // 34
    {"\\cols", false, 2, 1},  // 35
    {"\\colsx", false, 2, 1},  // 36
    {"\\colno", false, 2, 1},  // 37
    {"\\colsr", false, 2, 1},  // 38
    {"\\colw", false, 2, 1},  // 39
    {"\\linebetcol", false, 2, 0},  // 40
    {"\\linemod", false, 2, 1},  // 41
    {"\\linex", false, 2, 1},  // 42
    {"\\linestarts", false, 2, 1},  // 43
    {"\\linerestart", false, 2, 0},  // 44
    {"\\lineppage", false, 2, 0},  // 45
    {"\\linecont", false, 2, 0},  // 46
    {"\\pgwsxn", false, 2, 1},  // 47
    {"\\pghsxn", false, 2, 1},  // 48
    {"\\marglsxn", false, 2, 1},  // 49
    {"\\margrsxn", false, 2, 1},  // 50
    {"\\margtsxn", false, 2, 1},  // 51
    {"\\margbsxn", false, 2, 1},  // 52
    {"\\guttersxn", false, 2, 1},  // 53
    {"\\margmirsxn", false, 2, 0},  // 54
    {"\\lndscpsxn", false, 2, 0},  // 55
    {"\\titlepg", false, 2, 0},  // 56
    {"\\headery", false, 2, 1},  // 57
    {"\\footery", false, 2, 1},  // 58
    {"\\pgnstarts", false, 2, 1},  // 59
    {"\\pgncont", false, 2, 0},  // 60
    {"\\pgnrestart", false, 2, 0},  // 61
    {"\\pgnx", false, 2, 1},  // 62
    {"\\pgny", false, 2, 1},  // 63
    {"\\pgndec", false, 2, 0},  // 64
    {"\\pgnucrm", false, 2, 0},  // 65
    {"\\pgnlcrm", false, 2, 0},  // 66
    {"\\pgnucltr", false, 2, 0},  // 67
    {"\\pgnlcltr", false, 2, 0},  // 68
    {"\\pgnhn", false, 2, 1},  // 69
    {"\\pgnhnsh", false, 2, 0},  // 70
    {"\\pgnhnsp", false, 2, 0},  // 71
    {"\\pgnhnsc", false, 2, 0},  // 72
    {"\\pgnhnsm", false, 2, 0},  // 73
    {"\\pgnhnsn", false, 2, 0},  // 74
    {"\\vertalt", false, 2, 0},  // 75
    {"\\vertalb", false, 2, 0},  // 76
    {"\\vertalc", false, 2, 0},  // 77
    {"\\vertalj", false, 2, 0},  // 78
    {"\\rtlsect", false, 2, 0},  // 79
    {"\\ltrsect", false, 2, 0},  // 80
    {"\\stextflow", false, 2, 1},  // 81
    {"\\pgbrdrhead", false, 2, 0},  // 82
    {"\\pgbrdrfoot", false, 2, 0},  // 83
    {"\\pgbrdrt", false, 2, 0},  // 84
    {"\\pgbrdrb", false, 2, 0},  // 85
    {"\\pgbrdrr", false, 2, 0},  // 86
    {"\\pgbrdrl", false, 2, 0},  // 87
    {"\\brdrart", false, 2, 1},  // 88
    {"\\pgbrdropt", false, 2, 1},  // 89
    {"\\pgbrdrsnap", false, 2, 0},  // 90
    {"\\header", false, 0, 3},  // 91
    {"\\footer", false, 0, 3},  // 92
    {"\\headerl", false, 0, 3},  // 93
    {"\\footerl", false, 0, 3},  // 94
    {"\\headerr", false, 0, 3},  // 95
    {"\\footerr", false, 0, 3},  // 96
    {"\\headerf", false, 0, 3},  // 97
    {"\\footerf", false, 0, 3},  // 98
    {"\\pard", false, 3, 0},  // 99
    {"\\s", false, 3, 1},  // 100
    {"\\hyphpar", false, 3, 2},  // 101
    {"\\intbl", false, 3, 0},  // 102
    {"\\keep", false, 3, 0},  // 103
    {"\\nowidctlpar", false, 3, 0},  // 104
    {"\\widctlpar", false, 3, 0},  // 105
    {"\\keepn", false, 3, 0},  // 106
    {"\\level", false, 3, 1},  // 107
    {"\\noline", false, 3, 0},  // 108
    {"\\outlinelevel", false, 3, 1},  // 109
    {"\\pagebb", false, 3, 0},  // 110
    {"\\sbys", false, 3, 0},  // 111
    {"\\ql", false, 3, 0},  // 112
    {"\\qr", false, 3, 0},  // 113
    {"\\qj", false, 3, 0},  // 114
    {"\\qc", false, 3, 0},  // 115
    {"\\fi", false, 3, 1},  // 116
    {"\\li", false, 3, 1},  // 117
    {"\\ri", false, 3, 1},  // 118
    {"\\sb", false, 3, 1},  // 119
    {"\\sa", false, 3, 1},  // 120
    {"\\sl", false, 3, 1},  // 121
    {"\\slmult", false, 3, 1},  // 122
    {"\\subdocument", false, 3, 1},  // 123
    {"\\rtlpar", false, 3, 0},  // 124
    {"\\rltpar", false, 3, 0},  // 125
    {"\\tx", false, 3, 1},  // 126
    {"\\tqr", false, 3, 0},  // 127
    {"\\tqc", false, 3, 0},  // 128
    {"\\tqdec", false, 3, 0},  // 129
    {"\\tb", false, 3, 1},  // 130
    {"\\tldot", false, 3, 0},  // 131
    {"\\tlhyph", false, 3, 0},  // 132
    {"\\tlul", false, 3, 0},  // 133
    {"\\tlth", false, 3, 0},  // 134
    {"\\tleq", false, 3, 0},  // 135
    {"\\pntext", false, 0, 3},  // 136
    {"\\pn", true, 0, 3},  // 137
    {"\\pnlvl", false, 3, 1},  // 138
    {"\\pnlvlblt", false, 3, 0},  // 139
    {"\\pnlvlbody", false, 3, 0},  // 140
    {"\\pnlvlcont", false, 3, 0},  // 141
    {"\\pnnumonce", false, 3, 0},  // 142
    {"\\pnacross", false, 3, 0},  // 143
    {"\\pnhang", false, 3, 0},  // 144
    {"\\pnrestart", false, 3, 0},  // 145
    {"\\pncard", false, 3, 0},  // 146
    {"\\pndec", false, 3, 0},  // 147
    {"\\pnucltr", false, 3, 0},  // 148
    {"\\pnucrm", false, 3, 0},  // 149
    {"\\pnlcltr", false, 3, 0},  // 150
    {"\\pnlcrm", false, 3, 0},  // 151
    {"\\pnord", false, 3, 0},  // 152
    {"\\pnordt", false, 3, 0},  // 153
    {"\\pnb", false, 3, 0},  // 154
    {"\\pni", false, 3, 0},  // 155
    {"\\pncaps", false, 3, 0},  // 156
    {"\\pnscaps", false, 3, 0},  // 157
    {"\\pnul", false, 3, 0},  // 158
    {"\\pnuld", false, 3, 0},  // 159
    {"\\pnuldb", false, 3, 0},  // 160
    {"\\pnulnone", false, 3, 0},  // 161
    {"\\pnulw", false, 3, 0},  // 162
    {"\\pnstrike", false, 3, 0},  // 163
    {"\\pncf", false, 3, 1},  // 164
    {"\\pnf", false, 3, 1},  // 165
    {"\\pnfs", false, 3, 1},  // 166
    {"\\pnindent", false, 3, 1},  // 167
    {"\\pnsp", false, 3, 1},  // 168
    {"\\pnprev", false, 3, 0},  // 169
    {"\\pnqc", false, 3, 0},  // 170
    {"\\pnql", false, 3, 0},  // 171
    {"\\pnqr", false, 3, 0},  // 172
    {"\\pnstart", false, 3, 1},  // 173
    {"\\pntxta", false, 0, 3},  // 174
    {"\\pntxtb", false, 0, 3},  // 175
    {"\\ls", false, 3, 1},  // 176
    {"\\ilvl", false, 3, 1},  // 177
    {"\\listtext", false, 0, 3},  // 178
    {"\\brdrt", false, 3, 0},  // 179
    {"\\brdrb", false, 3, 0},  // 180
    {"\\brdrl", false, 3, 0},  // 181
    {"\\brdrr", false, 3, 0},  // 182
    {"\\brdrbtw", false, 3, 0},  // 183
    {"\\brdrbar", false, 3, 0},  // 184
    {"\\box", false, 3, 0},  // 185
    {"\\brdrs", false, 3, 0},  // 186
    {"\\brdrth", false, 3, 0},  // 187
    {"\\brdrsh", false, 3, 0},  // 188
    {"\\brdrdb", false, 3, 0},  // 189
    {"\\brdrdot", false, 3, 0},  // 190
    {"\\brdrdash", false, 3, 0},  // 191
    {"\\brdrhair", false, 3, 0},  // 192
    {"\\brdrdashsm", false, 3, 0},  // 193
    {"\\brdrdashd", false, 3, 0},  // 194
    {"\\brdrdashdd", false, 3, 0},  // 195
    {"\\brdrtriple", false, 3, 0},  // 196
    {"\\brdrtnthsg", false, 3, 0},  // 197
    {"\\brdrthtnsg", false, 3, 0},  // 198
    {"\\brdrtnthtnsg", false, 3, 0},  // 199
    {"\\brdrtnthmg", false, 3, 0},  // 200
    {"\\brdrthtnmg", false, 3, 0},  // 201
    {"\\brdrtnthtnmg", false, 3, 0},  // 202
    {"\\brdrtnthlg", false, 3, 0},  // 203
    {"\\brdrthtnlg", false, 3, 0},  // 204
    {"\\brdrtnthtnlg", false, 3, 0},  // 205
    {"\\brdrwavy", false, 3, 0},  // 206
    {"\\brdrwavydb", false, 3, 0},  // 207
    {"\\brdrdashdotstr", false, 3, 0},  // 208
    {"\\brdremboss", false, 3, 0},  // 209
    {"\\brdrengrave", false, 3, 0},  // 210
    {"\\brdrw", false, 3, 1},  // 211
    {"\\brdrcf", false, 3, 1},  // 212
    {"\\brsp", false, 3, 1},  // 213
    {"\\shading", false, 3, 1},  // 214
    {"\\bghoriz", false, 3, 0},  // 215
    {"\\bgvert", false, 3, 0},  // 216
    {"\\bgfdiag", false, 3, 0},  // 217
    {"\\bgbdiag", false, 3, 0},  // 218
    {"\\bgcross", false, 3, 0},  // 219
    {"\\bgdcross", false, 3, 0},  // 220
    {"\\bgdkhoriz", false, 3, 0},  // 221
    {"\\bgdkvert", false, 3, 0},  // 222
    {"\\bgdkfdiag", false, 3, 0},  // 223
    {"\\bgdkbdiag", false, 3, 0},  // 224
    {"\\bgdkcross", false, 3, 0},  // 225
    {"\\bgdkdcross", false, 3, 0},  // 226
    {"\\cfpat", false, 3, 1},  // 227
    {"\\cbpat", false, 3, 1},  // 228
    {"\\absw", false, 3, 1},  // 229
    {"\\absh", false, 3, 1},  // 230
    {"\\phmrg", false, 3, 0},  // 231
    {"\\phpg", false, 3, 0},  // 232
    {"\\phcol", false, 3, 0},  // 233
    {"\\posx", false, 3, 1},  // 234
    {"\\posnegx", false, 3, 1},  // 235
    {"\\posxc", false, 3, 0},  // 236
    {"\\posxi", false, 3, 0},  // 237
    {"\\posxo", false, 3, 0},  // 238
    {"\\posxr", false, 3, 0},  // 239
    {"\\posxl", false, 3, 0},  // 240
    {"\\pvmgr", false, 3, 0},  // 241
    {"\\pvpg", false, 3, 0},  // 242
    {"\\pvpara", false, 3, 0},  // 243
    {"\\posy", false, 3, 1},  // 244
    {"\\posnegy", false, 3, 1},  // 245
    {"\\posyil", false, 3, 0},  // 246
    {"\\posyt", false, 3, 0},  // 247
    {"\\posyc", false, 3, 0},  // 248
    {"\\posyb", false, 3, 0},  // 249
    {"\\posyl", false, 3, 0},  // 250
    {"\\abslock", false, 3, 0},  // 251
    {"\\nowrap", false, 3, 0},  // 252
    {"\\dxfrtext", false, 3, 1},  // 253
    {"\\dfrmtxtx", false, 3, 1},  // 254
    {"\\dfrmtxty", false, 3, 1},  // 255
    {"\\overlay", false, 3, 0},  // 256
    {"\\posyin", false, 3, 0},  // 257
    {"\\posyout", false, 3, 0},  // 258
    {"\\dropcapli", false, 3, 1},  // 259
    {"\\dropcapt", false, 3, 1},  // 260
    {"\\trowd", false, 3, 0},  // 261
    {"\\tcelld", false, 3, 0},  // 262
    {"\\trgaph", false, 3, 1},  // 263
    {"\\cellx", false, 3, 1},  // 264
    {"\\clmgf", false, 3, 0},  // 265
    {"\\clmrg", false, 3, 0},  // 266
    {"\\trql", false, 3, 0},  // 267
    {"\\trqr", false, 3, 0},  // 268
    {"\\trqc", false, 3, 0},  // 269
    {"\\trleft", false, 3, 1},  // 270
    {"\\trrh", false, 3, 1},  // 271
    {"\\trhdr", false, 3, 0},  // 272
    {"\\trkeep", false, 3, 0},  // 273
    {"\\rtlrow", false, 3, 0},  // 274
    {"\\ltrrow", false, 3, 0},  // 275
    {"\\trbrdrt", false, 3, 0},  // 276
    {"\\trbrdrl", false, 3, 0},  // 277
    {"\\trbrdrb", false, 3, 0},  // 278
    {"\\trbrdrr", false, 3, 0},  // 279
    {"\\trbrdrh", false, 3, 0},  // 280
    {"\\trbrdrv", false, 3, 0},  // 281
    {"\\clbrdrb", false, 3, 0},  // 282
    {"\\clbrdrt", false, 3, 0},  // 283
    {"\\clbrdrl", false, 3, 0},  // 284
    {"\\clbrdrr", false, 3, 0},  // 285
    {"\\clshdng", false, 3, 1},  // 286
    {"\\clbghoriz", false, 3, 0},  // 287
    {"\\clbgvert", false, 3, 0},  // 288
    {"\\clbgfdiag", false, 3, 0},  // 289
    {"\\clbgbdiag", false, 3, 0},  // 290
    {"\\clbgcross", false, 3, 0},  // 291
    {"\\clbgdcross", false, 3, 0},  // 292
    {"\\clbgdkhor", false, 3, 0},  // 293
    {"\\clbgdkvert", false, 3, 0},  // 294
    {"\\clbgdkfdiag", false, 3, 0},  // 295
    {"\\clbgdkbdiag", false, 3, 0},  // 296
    {"\\clbgdkcross", false, 3, 0},  // 297
    {"\\clbgdkdcross", false, 3, 0},  // 298
    {"\\clcfpat", false, 3, 1},  // 299
    {"\\clcbpat", false, 3, 1},  // 300
    {"\\clvertalt", false, 3, 0},  // 301
    {"\\clvertalc", false, 3, 0},  // 302
    {"\\clvertalb", false, 3, 0},  // 303
    {"\\cltxlrtb", false, 3, 0},  // 304
    {"\\cltxtbrl", false, 3, 0},  // 305
    {"\\plain", false, 4, 0},  // 306
    {"\\animtext", false, 4, 1},  // 307
    {"\\b", false, 4, 2},  // 308
    {"\\caps", false, 4, 2},  // 309
    {"\\charscalex", false, 4, 1},  // 310
    {"\\deleted", false, 4, 2},  // 311
    {"\\dn", false, 4, 1},  // 312
    {"\\embo", false, 4, 2},  // 313
    {"\\impr", false, 4, 2},  // 314
    {"\\sub", false, 4, 0},  // 315
    {"\\nosupersub", false, 4, 0},  // 316
    {"\\expnd", false, 4, 1},  // 317
    {"\\expndtw", false, 4, 1},  // 318
    {"\\kerning", false, 4, 1},  // 319
    {"\\f", false, 4, 1},  // 320
    {"\\fs", false, 4, 1},  // 321
    {"\\i", false, 4, 2},  // 322
    {"\\outl", false, 4, 2},  // 323
    {"\\scaps", false, 4, 2},  // 324
    {"\\shad", false, 4, 2},  // 325
    {"\\strike", false, 4, 2},  // 326
    {"\\strikedl", false, 4, 2},  // 327
    {"\\ul", false, 4, 2},  // 328
    {"\\uld", false, 4, 0},  // 329
    {"\\uldash", false, 4, 2},  // 330
    {"\\uldashd", false, 4, 2},  // 331
    {"\\uldashdd", false, 4, 2},  // 332
    {"\\uldb", false, 4, 0},  // 333
    {"\\ulnone", false, 4, 0},  // 334
    {"\\ulth", false, 4, 2},  // 335
    {"\\ulw", false, 4, 0},  // 336
    {"\\ulwave", false, 4, 2},  // 337
    {"\\up", false, 4, 1},  // 338
    {"\\super", false, 4, 0},  // 339
    {"\\v", false, 4, 2},  // 340
    {"\\cf", false, 4, 1},  // 341
    {"\\cb", false, 4, 1},  // 342
    {"\\rtlch", false, 4, 0},  // 343
    {"\\ltrch", false, 4, 0},  // 344
    {"\\cs", false, 4, 1},  // 345
    {"\\cchs", false, 4, 1},  // 346
    {"\\lang", false, 4, 1},  // 347
    {"\\chbrdr", false, 4, 0},  // 348
    {"\\chshdng", false, 4, 1},  // 349
    {"\\chcfpat", false, 4, 1},  // 350
    {"\\chcbpat", false, 4, 1},  // 351
    {"\\chbghoriz", false, 4, 0},  // 352
    {"\\chbgvert", false, 4, 0},  // 353
    {"\\chbgfdiag", false, 4, 0},  // 354
    {"\\chbgbdiag", false, 4, 0},  // 355
    {"\\chbgcross", false, 4, 0},  // 356
    {"\\chbgdcross", false, 4, 0},  // 357
    {"\\chbgdkhoriz", false, 4, 0},  // 358
    {"\\chbgdkvert", false, 4, 0},  // 359
    {"\\chbgdkfdiag", false, 4, 0},  // 360
    {"\\chbgdkbdiag", false, 4, 0},  // 361
    {"\\chbgdkcross", false, 4, 0},  // 362
    {"\\chbgdkdcross", false, 4, 0},  // 363
    {"\\highlight", false, 4, 1},  // 364
    {"\\chdate", false, 7, 3},  // 365
    {"\\chdpl", false, 7, 3},  // 366
    {"\\chdpa", false, 7, 3},  // 367
    {"\\chtime", false, 7, 3},  // 368
    {"\\chpgn", false, 7, 3},  // 369
    {"\\sectnum", false, 7, 3},  // 370
    {"\\chftn", false, 7, 3},  // 371
    {"\\chatn", false, 7, 3},  // 372
    {"\\chftnsep", false, 7, 3},  // 373
    {"\\chftnsepc", false, 7, 3},  // 374
    {"\\cell", false, 7, 3},  // 375
    {"\\row", false, 7, 3},  // 376
    {"\\par", false, 7, 3},  // 377
    {"\\sect", false, 7, 3},  // 378
    {"\\page", false, 7, 3},  // 379
    {"\\column", false, 7, 3},  // 380
    {"\\line", false, 7, 3},  // 381
    {"\\softpage", false, 7, 3},  // 382
    {"\\softcol", false, 7, 3},  // 383
    {"\\softline", false, 7, 3},  // 384
    {"\\softlheight", false, 7, 1},  // 385
    {"\\tab", false, 7, 3},  // 386
    {"\\jclisttab", false, 7, 3},  // 387
    {"\\emdash", false, 7, 3},  // 388
    {"\\endash", false, 7, 3},  // 389
    {"\\emspace", false, 7, 3},  // 390
    {"\\enspace", false, 7, 3},  // 391
    {"\\bullet", false, 7, 3},  // 392
    {"\\lquote", false, 7, 3},  // 393
    {"\\rquote", false, 7, 3},  // 394
    {"\\ldblquote", false, 7, 3},  // 395
    {"\\rdblquote", false, 7, 3},  // 396
    {"\\|", false, 7, 3},  // 397
    {"\\~", false, 7, 3},  // 398
    {"\\\\", false, 7, 3},  // 399
    {"\\-", false, 7, 3},  // 400
    {"\\_", false, 7, 3},  // 401
    {"\\:", false, 7, 3},  // 402
    {"\\*", false, 0, 3},  // 403
    {"\\'", false, 7, 3},  // 404
    {"\\ltrmark", false, 7, 3},  // 405
    {"\\rtlmark", false, 7, 3},  // 406
    {"\\zwj", false, 7, 3},  // 407
    {"\\zwnj", false, 7, 3},  // 408
    {"\\bkmkstart", true, 0, 3},  // 409
    {"\\bkmkcolf", false, 6, 1},  // 410
    {"\\bkmkcoll", false, 6, 1},  // 411
    {"\\bkmkend", true, 0, 3},  // 412
    {"\\footnote", false, 0, 3},  // 413
    {"\\ftnalt", false, 1, 0},  // 414
    {"\\atrfstart", true, 0, 3},  // 415
    {"\\atrfend", true, 0, 3},  // 416
    {"\\atnid", true, 0, 3},  // 417
    {"\\atnauthor", true, 0, 3},  // 418
    {"\\annotation", true, 0, 3},  // 419
    {"\\atnref", true, 0, 3},  // 420
    {"\\atntime", true, 0, 3},  // 421
    {"\\atnicn", true, 0, 3},  // 422
    {"\\field", false, 0, 3},  // 423
    {"\\flddirty", false, 6, 0},  // 424
    {"\\fldedit", false, 6, 0},  // 425
    {"\\fldlock", false, 6, 0},  // 426
    {"\\fldpriv", false, 6, 0},  // 427
    {"\\fldinst", true, 0, 3},  // 428
    {"\\fldrslt", false, 0, 3},  // 429
    {"\\fldalt", false, 6, 0},  // 430
    {"\\xe", false, 0, 3},  // 431
    {"\\xef", false, 6, 1},  // 432
    {"\\bxe", false, 6, 0},  // 433
    {"\\ixe", false, 6, 0},  // 434
    {"\\txe", false, 0, 3},  // 435
    {"\\rxe", false, 0, 3},  // 436
    {"\\tc", false, 0, 3},  // 437
    {"\\tcn", false, 0, 3},  // 438
    {"\\tcf", false, 6, 1},  // 439
    {"\\tcl", false, 6, 1},  // 440
};

// One meta symbol, numbered by its position in meta_rows. Yielding a number and taking parameters
// are independent: $1 does the first only, $xe the second only, $calc_indent both and $endp
// neither.
struct MetaRow {
    // The dollar sign is part of the name, so a lookup of endl without it finds nothing.
    const char* name;
    bool value;  // yields a number, may be a control word's parameter
    bool takes_params;
    // A lower bound only; the table states no upper one. It is 2 for $calc_indent, 1 for the other
    // rows that take parameters, and 0 wherever takes_params is false.
    int min_params;
};

// Rows stand two to a line and count from left to right. $1 to $9 come first, so $n has the number
// n - 1: $1 is 0, $9 is 8, and $calc_indent follows with 9. The nameless row at the end, number
// 33, stands for no symbol, and no_meta_symbol has to be its index. A new symbol put before it
// moves that index, so the constant must move along.
constexpr MetaRow meta_rows[RTF::meta_symbol_count] = {
    {"$1", true, false, 0},           {"$2", true, false, 0},
    {"$3", true, false, 0},           {"$4", true, false, 0},
    {"$5", true, false, 0},           {"$6", true, false, 0},
    {"$7", true, false, 0},           {"$8", true, false, 0},
    {"$9", true, false, 0},           {"$calc_indent", true, true, 2},
    {"$xe", false, true, 1},          {"$endp", false, false, 0},
    {"$endl", false, false, 0},       {"$style", false, true, 1},
    {"$style_number", true, true, 1}, {"$font", false, true, 1},
    {"$font_number", true, true, 1},  {"$color", false, true, 1},
    {"$color_number", true, true, 1}, {"$subdocument", false, true, 1},
    {"$file_number", true, true, 1},  {"$open_table", false, true, 1},
    {"$close_table", false, false, 0}, {"$val2twips", true, true, 1},
    {"$fonttable", false, false, 0},  {"$filetable", false, false, 0},
    {"$colortable", false, false, 0}, {"$styletable", false, false, 0},
    {"$doc_props", false, false, 0},  {"$sect_props", false, false, 0},
    {"$listtable", false, false, 0},  {"$listoverridetable", false, false, 0},
    {"$editor_cmd", false, false, 0}, {"", false, false, 0},
};

// Takes any int. Below 0, or from control_word_count up, the answer is row 0 with its empty
// keyword, class 6 and kind 3, so the functions built on this need no range check of their own.
const WordRow& word_row(int n) {
    return word_rows[n >= 0 && n < RTF::control_word_count ? n : 0];
}

// Falls back on no_meta_symbol and not on 0 as word_row() does, because number 0 is a real symbol
// here: a bad number would otherwise pass for $1, which yields a value.
const MetaRow& meta_row(int n) {
    return meta_rows[n >= 0 && n < RTF::meta_symbol_count ? n : RTF::no_meta_symbol];
}

// Every name with its number; of equal names the lowest.
constexpr gNameIndex<RTF::control_word_count, 1024, 24> word_index(
    [](std::size_t n) { return std::string_view(word_rows[n].keyword); });
// The function given here turns a row number into its name. As both indexes are constexpr, they
// are ready before any static constructor runs and depend on no start-up order. The nameless last
// row is offered as well, which is why lookup_meta_symbol() turns empty keys away before it
// searches.
constexpr gNameIndex<RTF::meta_symbol_count, 64, 24> meta_index(
    [](std::size_t n) { return std::string_view(meta_rows[n].name); });

// Cuts white space at the end only; the range from '\t' to '\r' takes in tab, line feed, vertical
// tab, form feed and carriage return. Leading blanks stay and belong to the key. The result points
// into the caller's characters and is valid only as long as they are.
std::string_view rtrim(std::string_view text) {
    // One past the last character kept. For \b followed by a space and a line feed it goes from 4
    // to 3 to 2 and stops at the b.
    std::size_t end = text.size();
    // The test for end > 0 has to come first: with an empty text, or one of blanks only, text[end
    // - 1] would otherwise be read before the start.
    while (end > 0 && (text[end - 1] == ' ' || (text[end - 1] >= '\t' && text[end - 1] <= '\r')))
        --end;
    return text.substr(0, end);
}

}  // namespace

namespace RTF {

// Empty until the first call of symbols(). This reference keeps the one table object alive between
// calls, so symbols() can hand out a plain C++ reference to it.
cRef<gRtfSymbolTables> symbol_tables;

// The way to get at the name lookups: the first call makes and fills the object, later calls
// return the same one. The functions below that take a number read the constant rows and work
// without it.
gRtfSymbolTables& symbols() {
    if (!symbol_tables) {
        // Stored before fill() runs, so that a call of symbols() from inside fill() would get this
        // object and not start making another.
        symbol_tables = new gRtfSymbolTables;
        // Must happen before the object is handed out, since both lookups test filled_ and answer
        // "none" for every name while it is false.
        symbol_tables->fill();
    }
    return *symbol_tables;
}

// Gives the bare word, \pn for number 137, where written_word() gives \*\pn. The pointer is to a
// string literal and stays valid for the whole run.
const char* keyword(int number) { return word_row(number).keyword; }

// Gives the word as it stands in the output, with the prefix where the row asks for it: 21 gives
// \*\panose, 377 gives \par, and a number out of range gives the empty text of row 0. The view
// points into the static vector below, so a caller may keep it without copying.
std::string_view written_word(int number) {
    // Made once, for every entry writes its word.
    static const std::vector<std::string> words = [] {
        // Has its full size from the start, so that each text can be stored at the index that is
        // its number. The language runs this function only once, even if several threads make the
        // first call together.
        std::vector<std::string> w(control_word_count);
        for (int n = 0; n < control_word_count; ++n)
            w[static_cast<std::size_t>(n)] =
                std::string(word_rows[n].destination ? "\\*" : "") + word_rows[n].keyword;
        // From here on the vector is const, and it must stay so: growing it could move the strings
        // and leave views already given out pointing at freed memory.
        return w;
    }();
    // The range rule of word_row() is repeated because this indexes the finished texts and not the
    // rows. Row 0 has no prefix and no keyword, so its text is empty.
    return words[static_cast<std::size_t>(number >= 0 && number < control_word_count ? number : 0)];
}
// Tells whether written_word() puts "\*" in front, and no more than that: \header and \footnote
// give false although they share class 0 with the prefixed words.
bool is_destination(int number) { return word_row(number).destination; }
// The output depends on this. When \cell follows a held mark, gRubrelStream::push() leaves out the
// held words of class_paragraph, and a word of class_special ends the hold. Giving a row another
// class therefore changes which words reach the file. A number out of range has class 6.
int word_class_of(int number) { return word_row(number).word_class; }
// A number out of range gives 3, the kind \par has as well, so the kind cannot tell an unknown
// word from a known one.
int word_kind_of(int number) { return word_row(number).kind; }
// An empty name means no symbol, whether the number was no_meta_symbol or out of range.
const char* meta_name(int number) { return meta_row(number).name; }
// Related names differ here: $style gives false and $style_number true, and it is the same with
// font and color. No symbol gives false.
bool meta_is_value(int number) { return meta_row(number).value; }
bool meta_takes_params(int number) { return meta_row(number).takes_params; }
// Zero means that no parameters are taken, as each row that takes them asks for at least one. No
// symbol gives 0 too.
int meta_min_params(int number) { return meta_row(number).min_params; }

}  // namespace RTF

// Does no filling; symbols() calls fill() as a step of its own once the object is stored.
gRtfSymbolTables::gRtfSymbolTables() = default;

// Gives the number of a control word, or 0 if the text is none. The text needs its backslash and
// may end in white space: \par with a space after it gives 377, while par gives 0. An empty text
// gives 0 too, which fits, since row 0 is the one without a name.
int gRtfSymbolTables::lookup_control_word(std::string_view text) const {
    // A table not yet filled takes the same path as a name not found, and the next line turns both
    // into 0. Callers thus never get a negative number.
    const int n = filled_ ? word_index.find(rtrim(text)) : -1;
    return n >= 0 ? n : 0;
}

// Gives the number of a meta symbol, or no_meta_symbol if there is none. Callers must compare with
// that constant and not with 0, which is the valid number of $1. As an example, $endl with a line
// feed after it gives 12.
int gRtfSymbolTables::lookup_meta_symbol(std::string_view text) const {
    // Trimmed before the test for an empty key, so that a text of blanks only counts as no name
    // too.
    const std::string_view key = rtrim(text);
    // The empty name stands for "none" and is no symbol of its own.
    const int n = key.empty() || !filled_ ? -1 : meta_index.find(key);
    return n >= 0 ? n : RTF::no_meta_symbol;
}
