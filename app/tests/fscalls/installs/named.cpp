// A shipped program that links libraries of the tree named like reviewed ones.
int main() { return 0; }
