// Prints the known-answer file for the GOST basic cycle: make_gost_vectors > tests/data/gost_ecb_vectors.txt
#include "crypto/GcryptReference.h"

#include <cstdio>

int main() {
  std::fputs(MakeVectorFile().c_str(), stdout);
  return 0;
}
