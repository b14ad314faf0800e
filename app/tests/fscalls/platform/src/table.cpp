#include <fcntl.h>
#include <unistd.h>

namespace plat {
// A function of the C library held in a variable that a caller outside platform/ may call, and
// one handed out by a function: each reaches a file by name wherever it is called.
extern int (*const opener)(const char*, int, ...);
int (*const opener)(const char*, int, ...) = &::open;  // want: address of open
using Remover = int (*)(const char*);
Remover remover() { return &::unlink; }  // want: address of unlink
// A function of the C library that reaches no file, held the same way: passes.
extern int (*const closer)(int);
int (*const closer)(int) = &::close;
}  // namespace plat
