// The key decoder on any bytes from a terminal: every call that gives a key takes at least one
// byte, and once no more bytes can come every byte is taken.
#include <cstdlib>

#include "screen/key_decoder.h"
#include "tests/fuzz/fuzz_drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (bool utf8 : {false, true}) {
    std::string bytes(AsText(data, size));
    std::string key;
    for (size_t before = bytes.size(); TakeKey(bytes, utf8, false, key); before = bytes.size()) {
      if (bytes.size() >= before) abort();
    }
    while (!bytes.empty()) {
      size_t before = bytes.size();
      if (!TakeKey(bytes, utf8, true, key) || bytes.size() >= before) abort();
    }
  }
  return 0;
}
