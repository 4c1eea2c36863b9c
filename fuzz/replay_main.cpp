// A fuzz target without a fuzzer: every input named on the command line (a file, or a
// folder: every file in it and below it, in name order) goes through the target once, after
// its LLVMFuzzerInitialize when it has one. The arguments that begin with "-" are libFuzzer's
// and are passed over, so that one command line (`fuzz_x -runs=0 CORPUS`) replays a corpus
// in either build. A fault the target finds ends the program as it would end the fuzzer
// (an abort); otherwise the exit status is 0, or 1 when no input was found (a corpus folder
// gone missing is a fault too).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// The files of the arguments, folders opened, in name order within each folder.
bool CollectInputs(int argc, char** argv, std::vector<fs::path>* inputs) {
  bool readable = true;
  for (int i = 1; i < argc; ++i) {
    if (argv[i][0] == '-') continue;
    const fs::path named = argv[i];
    std::error_code code;
    if (fs::is_directory(named, code)) {
      std::vector<fs::path> files;
      for (auto it = fs::recursive_directory_iterator(named, code);
           !code && it != fs::recursive_directory_iterator(); it.increment(code))
        if (it->is_regular_file(code)) files.push_back(it->path());
      if (code) {
        std::fprintf(stderr, "%s: %s\n", named.c_str(), code.message().c_str());
        readable = false;
      }
      std::sort(files.begin(), files.end());
      inputs->insert(inputs->end(), files.begin(), files.end());
    } else if (fs::is_regular_file(named, code)) {
      inputs->push_back(named);
    } else {
      std::fprintf(stderr, "%s: no such file or folder\n", named.c_str());
      readable = false;
    }
  }
  return readable;
}

}  // namespace

int main(int argc, char** argv) {
  if (LLVMFuzzerInitialize != nullptr) LLVMFuzzerInitialize(&argc, &argv);
  std::vector<fs::path> inputs;
  const bool readable = CollectInputs(argc, argv, &inputs);
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
      std::fprintf(stderr, "%s: cannot be read\n", input.c_str());
      return 1;
    }
    // A copy of exactly the input, as the fuzzer hands it, so that a read past its end is
    // a read past an allocation of its size.
    std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
    std::fprintf(stderr, "replaying %s (%zu bytes)\n", input.c_str(), data.size());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  std::fprintf(stderr, "%zu inputs replayed\n", inputs.size());
  if (!readable) return 1;
  if (inputs.empty()) {
    std::fprintf(stderr, "no inputs: name files or folders of them\n");
    return 1;
  }
  return 0;
}
