/* The example of the shell's tests: a header with documented items. */

/* @des The text that greet prints. */
extern const char* greeting;

/* @des Prints the greeting on the standard output. */
void greet(int times);

/* @des How often greet has run. */
int greet_count;
