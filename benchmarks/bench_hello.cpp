// The baseline of bench_startup: the least a C++ program does at its start.
#include <iostream>

int main() { std::cout << "hello, world\n"; }
