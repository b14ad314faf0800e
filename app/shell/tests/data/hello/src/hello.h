/* The example of the shell's tests: a header with documented items. */

/* @var greeting
   The text that greet prints. */
extern const char* greeting;

/* @function greet
   Prints the greeting on the standard output.
   @parameter times how often */
void greet(int times);

/* @var greet_count
   How often greet has run. */
int greet_count;
