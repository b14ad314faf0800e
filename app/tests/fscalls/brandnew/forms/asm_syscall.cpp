// A system call made by the instruction itself: no symbol names it.
long form_asm(const char* name) {
    long ret;
    __asm__ volatile("syscall" : "=a"(ret) : "a"(2L), "D"(name), "S"(0L) : "rcx", "r11", "memory");  // want: syscall instruction
    return ret;
}
