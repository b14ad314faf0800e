/* found in: (build)/brandnew/libdefines.so */
/* Not compiled: the marks of the linker script brandnew/CMakeLists.txt writes, a library in
   name that defines a symbol by an assignment, which nm cannot read. */
/* want: unreadable */
