#include "plat/files.h"

int table_size();
int main() { return plat::remove_file("x") + table_size(); }
