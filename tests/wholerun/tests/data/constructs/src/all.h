/* @text Overview
   @hdline{Overview hdlword @dfn{hdldfnword} @xe<{hdlxeword}> @bookmark<hdlbm> @em{hdlemword}}
   Free text with @b{freeboldword} and @cref<hdlbm>{backtooverviewword}.
   @sub{subonetitleword}
   Text under the first sub-heading.
   @sub2{subtwotitleword}
   Text under the second sub-heading.
   @sub3{subthreetitleword}
   Text under the third sub-heading.
   @subtitle{subtitleoneword}
   Text under the first subtitle.
   @subtitle2{subtitletwoword}
   Text under the second subtitle.
   @normaltext
   Normal text again normaltextword @xe<freexeA{freexeB}freexeC{freexeD}freexeE>.
*/

/* @class
   A base class baseclassword.
*/
class Base {
};

/* @class
   A widget widgetclassword. @classhierarchy<up=1><down=1>
*/
class Widget : public Base {
public:
    /* @method
       Draws the widget drawword. @set<VISIBILITY><public>
       Visible to all: @outattr<VISIBILITY>.
    */
    void draw();
};

/* @b_cite<citeone> */
int citedlineword = 1;
/* @e_cite */

/* @var
   A counter varword. @nobookmark @noxe @style<varstyle>
*/
extern int counter;

/* @function
   @hdline{compute funchdlword @dfn{funcdfnword} @bookmark<funcbm> @hid<funchid>}
   Computes things: @em{emword} @kbd{kbdword} @dfn{dfnword} @b{boldword} @i{italicword}
   @tt{ttword} @ul{ulword}<dashed> @plain{plainword} @fontsize<120>{fontsizeword}
   @fmt<red>{fmtword} ´codeword´ and ´´Widget´´ and @cref<Widget>{crefword}
   and @cref<funcbm>{bookmarkrefword} @hidalias<funchid>
   tab @ltab<2cm>ltabword @ctab<3cm>ctabword @rtab<4cm>rtabword @endl endlword
   @endp
   Notes: @marnote{marnoteword} @footnote{footnoteword} @endnote{endnoteword}.
   Index: @xe<threeA{threeB}threeC> @xe<fiveA{fiveB}fiveC{fiveD}fiveE>.
   @enumstyle<>
   - bulletoneword
     @b_verbatim
     verbinitemword
     @e_verbatim
   - bullettwoword @b{itemboldword}
   @numstyle<>
   -. numberoneword
   -. numbertwoword
   @endp
   @b_verbatim
       verbatimword line
   @e_verbatim
   @b_table<t1>
   @row @cell{cellaword} @cell{cellbword}
   @e_table
   @b_table
   @columns<3cm,3cm>
   @markrows<first>
   @markcolumns<first>
   @row @cell{cellcword} @cell{celldword}
   @e_table
   @cite<citeone>
   @crefll<Widget>{linklineword}
   @return the result returnword.
*/
int compute(int x);

/* @function
   Helps helperword.
*/
int helper(int y);
