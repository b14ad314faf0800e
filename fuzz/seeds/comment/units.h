/* @func open_file
 * Opens the file.
 * @param name the path
 */
int open_file(const char* name);

/* @method Stack::push
 * Pushes @em{one} value.
 * @end
 */
void push(int);
int undocumented;  // plain comment
/* @text Intro
   Overview text.
   1. first
   2. second
*/
/// @class Shape - a shape @sline x
