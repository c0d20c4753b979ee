// Runs a libFuzzer target without libFuzzer, so that the ordinary build
// compiles every target and the test run feeds each a fixed set of inputs:
// the files named on the command line, then pseudo-random inputs from a fixed
// seed. tools/fuzz.sh does the real fuzzing with clang.
//
//   NAME_replay [--random N] [FILE ...]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// xorshift64: the same inputs on every machine and every run.
uint64_t next_random(uint64_t& state) {
  state ^= state << 13;
  state ^= state >> 7;
  state ^= state << 17;
  return state;
}

}  // namespace

int main(int argc, char** argv) {
  long random_inputs = 0;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--random") == 0 && i + 1 < argc) {
      random_inputs = std::strtol(argv[++i], nullptr, 10);
    } else {
      files.emplace_back(argv[i]);
    }
  }
  for (const std::string& name : files) {
    std::ifstream in(name, std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "cannot read %s\n", name.c_str());
      return 2;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  }
  uint64_t state = 0x9E3779B97F4A7C15ull;
  std::vector<uint8_t> input;
  for (long n = 0; n < random_inputs; ++n) {
    // Mostly short inputs, some long ones, and always the empty one first.
    const size_t limit = n % 10 == 9 ? 4096 : 256;
    const size_t size = n == 0 ? 0 : next_random(state) % limit;
    input.resize(size);
    for (uint8_t& b : input) b = static_cast<uint8_t>(next_random(state));
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  std::printf("%zu files and %ld random inputs ran\n", files.size(), random_inputs);
  return 0;
}
