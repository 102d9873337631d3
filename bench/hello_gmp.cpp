// The floor of a start-up for bench/startup.sh: a C++ program that links GMP
// (and the C++ library, as any C++ program does) and prints one line.

#include <gmp.h>

#include <iostream>

int main() {
    std::cout << "GMP " << gmp_version << '\n';
}
