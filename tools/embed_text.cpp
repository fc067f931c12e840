// Writes a C++ source that holds the bytes of one or more text files, one after the other, as a
// string_view constant.
// Usage: orvex_embed_text <symbol> <output> <input>...
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int argc, char** argv) {
  if (argc < 4) {
    std::cerr << "usage: orvex_embed_text <symbol> <output> <input>...\n";
    return 2;
  }
  const std::string symbol = argv[1];
  std::string text;
  std::string sources;
  for (int i = 3; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::cerr << "cannot read " << argv[i] << "\n";
      return 1;
    }
    text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    sources += (i == 3 ? "" : ", ") + std::string(argv[i]);
  }

  std::ofstream out(argv[2], std::ios::binary);
  out << "// Generated from " << sources << "; do not edit.\n"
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
