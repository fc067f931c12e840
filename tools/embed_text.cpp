// Writes a C++ source that holds a text file's bytes as a string_view constant.
// Usage: orvex_embed_text <symbol> <input> <output>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: orvex_embed_text <symbol> <input> <output>\n";
    return 2;
  }
  const std::string symbol = argv[1];
  std::ifstream in(argv[2], std::ios::binary);
  if (!in) {
    std::cerr << "cannot read " << argv[2] << "\n";
    return 1;
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};

  std::ofstream out(argv[3], std::ios::binary);
  out << "// Generated from " << argv[2] << "; do not edit.\n"
      << "#include <string_view>\n\nnamespace orvex::embedded {\n\n"
      << "// Byte-exact: written as escaped bytes so no line-end or encoding conversion applies.\n"
      << "static constexpr char k_" << symbol << "[] = \"";
  constexpr char hex[] = "0123456789abcdef";
  std::size_t column = 0;
  for (unsigned char c : text) {
    out << "\\x" << hex[c >> 4] << hex[c & 15];
    if (++column % 32 == 0) out << "\"\n    \"";
  }
  out << "\";\n\nstd::string_view " << symbol << "() { return {k_" << symbol << ", " << text.size()
      << "}; }\n\n}  // namespace orvex::embedded\n";
  return out ? 0 : 1;
}
